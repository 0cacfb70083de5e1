// Frame moves along the design.
#include "design/qv_framemove.h"

#include "design/qv_stitch.h"
#include "machine/qv_macstate.h"

// Adds up the stitch words between the board's current stitch and a target to work out where the
// frame has to go. The Hollow functions get a starting walk from forward_start or backward_start,
// step through the words while tracking displacement, colour number and sequin mode, and call
// store only once the walk has started, so a false return leaves the record as it was. ResetEmbPos
// instead sums from word 0 and fills just the two coordinates.
_DSP_YUEKUANG g_dsp_yuekuang;

namespace
{

// A walk in progress.
struct walk {
    const uint16_t* words;
    uint32_t nwords;
    uint32_t at;  // word index
    int32_t x, y;
    uint16_t colors;
    bool sequin;
};

void add_move(walk* w, uint16_t word, int sign)
{
    int16_t xy[2];
    GetXYFromData(word, xy);
    w->x += sign * xy[0];
    w->y += sign * xy[1];
}

void store(const walk& w, _DSP_YUEKUANG* rec)
{
    rec->xcoor = w.x;
    rec->ycoor = w.y;
    rec->colors = w.colors;
    rec->needles = w.at;
    rec->piecestatus = w.sequin ? 1 : 0;
}

// Forward start: the design's start when it is finished, else the current
// stitch. False when the walk cannot start (the end word, or outside the
// stream).
bool forward_start(const uint16_t* words, uint32_t nwords, walk* w)
{
    const _MAC_STATE ms = g_mac_state.get();
    const bool finished = ms.mac_state == MAC_STATE_FINISHED;
    *w = {words,
          nwords,
          finished ? 0 : ms.cur_stitch,
          0,
          0,
          (uint16_t)(finished ? 0 : ms.color_index),
          !finished && ms.sequins_state != 0};
    // The pointer and the bound have to be checked before the word is read.
    return words && w->at < nwords && words[w->at] != ST_END;
}

// Backward start: false when the design is finished or ready to embroider,
// or at word 0.
bool backward_start(const uint16_t* words, uint32_t nwords, walk* w)
{
    const _MAC_STATE ms = g_mac_state.get();
    if (!words || ms.mac_state == MAC_STATE_FINISHED || ms.mac_state == MAC_STATE_READY || ms.cur_stitch == 0)
        return false;
    // step_back reads the word below at, so at may equal nwords but not exceed it.
    const uint32_t at = ms.cur_stitch < nwords ? ms.cur_stitch : nwords;
    *w = {words, nwords, at, 0, 0, ms.color_index, ms.sequins_state != 0};
    return true;
}

// One word backwards: lowers the position and takes the word there (a move
// is taken off, a sequin-mode code flips the mode). Returns the word.
uint16_t step_back(walk* w)
{
    // Callers make sure that at is above 0, as the unsigned index would otherwise wrap.
    w->at--;
    const uint16_t word = w->words[w->at];
    if (!st_is_code(word))
        add_move(w, word, -1);
    else if (word == ST_SEQUIN_MODE)
        w->sequin = !w->sequin;
    return word;
}

void lower_colour(walk* w)
{
    // Colour 0 stays 0; the unsigned count would wrap to 65535.
    if (w->colors > 0)
        w->colors--;
}

}  // namespace

bool HollowForwardAColor(const uint16_t* words, _DSP_YUEKUANG* rec, uint32_t nwords)
{
    walk w;
    if (!forward_start(words, nwords, &w))
        return false;
    // A walk that stands on a colour code passes and counts it first, otherwise the loop below
    // would stop at once.
    if (words[w.at] == ST_COLOR) {
        w.at++;
        w.colors++;
    }
    for (; w.at < nwords; w.at++) {
        const uint16_t word = words[w.at];
        if (word == ST_COLOR || word == ST_END)
            break;
        if (!st_is_code(word))
            add_move(&w, word, 1);
        else if (word == ST_SEQUIN_MODE)
            w.sequin = !w.sequin;
    }
    store(w, rec);
    return true;
}

bool HollowAddStitch(const uint16_t* words, uint32_t n, _DSP_YUEKUANG* rec, uint32_t nwords)
{
    walk w;
    if (!forward_start(words, nwords, &w))
        return false;
    // at ends just past the last counted move: for move, colour, move from word 0 with n = 2 it
    // ends at 3, with one colour added.
    for (uint32_t moves = 0; moves < n && w.at < nwords; w.at++) {
        const uint16_t word = words[w.at];
        if (word == ST_END)
            break;
        if (!st_is_code(word)) {
            add_move(&w, word, 1);
            moves++;
        } else if (word == ST_COLOR) {
            w.colors++;
        } else if (word == ST_SEQUIN_MODE) {
            w.sequin = !w.sequin;
        }
    }
    store(w, rec);
    return true;
}

bool HollowBackAColor(const uint16_t* words, _DSP_YUEKUANG* rec, uint32_t nwords)
{
    walk w;
    if (!backward_start(words, nwords, &w))
        return false;
    while (w.at > 0) {
        // From word 15 with a colour code at word 10, the walk ends at 10 with the colour one
        // lower. HollowForwardAColor stops on the code in the same way, before counting it.
        if (step_back(&w) == ST_COLOR) {
            lower_colour(&w);
            break;
        }
    }
    store(w, rec);
    return true;
}

bool HollowSubStitch(const uint16_t* words, uint32_t n, _DSP_YUEKUANG* rec, uint32_t nwords)
{
    walk w;
    if (!backward_start(words, nwords, &w))
        return false;
    for (uint32_t moves = 0; moves < n && w.at > 0;) {
        const uint16_t word = step_back(&w);
        if (!st_is_code(word))
            moves++;
        else if (word == ST_COLOR)
            lower_colour(&w);
    }
    store(w, rec);
    return true;
}

void ResetEmbPos(const uint16_t* words, _DSP_YUEKUANG* rec, uint32_t nwords)
{
    const uint32_t cur = g_mac_state.get().cur_stitch;
    walk w = {words, nwords, 0, 0, 0, 0, false};
    // A null stream or a cur_stitch of 0 skips the loop and gives the displacement 0, 0.
    for (; words && w.at < cur && w.at < nwords; w.at++) {
        const uint16_t word = words[w.at];
        if (word == ST_END)
            break;
        if (!st_is_code(word))
            add_move(&w, word, 1);
    }
    rec->xcoor = w.x;
    rec->ycoor = w.y;
}
