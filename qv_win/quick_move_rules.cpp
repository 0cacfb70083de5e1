/*
 * Fills a float's record in two steps, the start position first and then the displacement from it,
 * and works out which needle keys and marker to show, all from the arguments alone.
 */
#include "qv_win/quick_move_rules.h"

void quick_float_start(_DSP_YUEKUANG* rec, const _MAC_STATE& st, const _EMB_TRACK& track, bool forward)
{
    if (forward && st.mac_state == MAC_STATE_FINISHED) {
        rec->piecestatus = 0;
        rec->needles = 0;
        rec->xcoor = rec->ycoor = 0;
        return;
    }
    rec->piecestatus = st.sequins_state != 0;
    rec->needles = st.cur_stitch;
    rec->xcoor = track.curpoint.x;
    rec->ycoor = track.curpoint.y;
}

void quick_float_end(_DSP_YUEKUANG* rec, const _EMB_TRACK& track, uint32_t needles)
{
    rec->needles = needles;
    rec->colors = track.color;
    // The start is overwritten by the displacement, so this runs once per start: from (100, 200)
    // to (150, 180) gives (50, 20).
    rec->xcoor = track.curpoint.x - rec->xcoor;
    rec->ycoor = rec->ycoor - track.curpoint.y;
}

int needle_keys_shown(uint16_t stitchnumber)
{
    return stitchnumber + 1 < NEEDLES_MAX ? stitchnumber + 1 : NEEDLES_MAX;
}

uint8_t needle_marker_follow(uint8_t shown, uint8_t reported, uint8_t* hide, uint8_t* show)
{
    *hide = *show = 0;
    // A needle number above 15 has no marker, so the current one stays.
    if (reported > NEEDLES_MAX)
        return shown;
    if (reported != 0 && reported != shown) {
        *hide = shown;
        *show = reported;
        return reported;
    }
    if (reported == 0 && shown != 0) {
        *hide = shown;
        return 0;
    }
    return shown;
}
