// The lettering work memory, the lettering request and the placement of a
// design in the preview and thumbnail pictures.
#include <cmath>
#include <cstring>

#include "design/qv_zmkfont.h"
#include "uilt/log.h"

// Carves one caller-supplied work memory into the buffers of the lettering code, sets up a default
// request, and scales a design into a picture buffer. init_zmk_mem has to run first, since it sets
// the pointers below and the room sizes that picture placement checks. The preview picture has no
// area of its own: it starts at the glyph data area and may run to the end of the memory, so
// preparing one can overwrite the assembly area and the lists, while the font file and the design
// lie before it.
uint8_t* g_zmk_file_buff = nullptr;
uint8_t* g_zmk_emb_buff = nullptr;
uint8_t* g_zmk_data_buff = nullptr;
uint8_t* g_zmk_image_buff = nullptr;
uint8_t* g_zmk_borrow_buff = nullptr;
uint8_t* g_zmk_sti_buff = nullptr;
uint8_t* g_zmk_stn_buff = nullptr;
uint8_t* g_zmk_ctrl1_buff = nullptr;
uint8_t* g_zmk_ctrl2_buff = nullptr;
uint8_t* g_zmk_temp1_buff = nullptr;
uint8_t* g_zmk_temp2_buff = nullptr;
uint8_t* g_zmk_jump_buff = nullptr;
uint8_t* g_zmk_ret1_buff = nullptr;
uint8_t* g_zmk_ret2_buff = nullptr;
uint8_t* g_zmk_ret3_buff = nullptr;
uint8_t* g_zmk_load_image_buff = nullptr;

_ZMK_PARAM g_zmk_param;
_ZMK_IMAGE g_zmk_image;
_ZMK_IMAGE g_load_zmk_image;

namespace
{

// Table order is memory order; the font file and the design must stay ahead of the glyph data
// area, where the preview picture begins.
struct carve {
    uint8_t** area;
    uint32_t size;
};

// clang-format off
const carve s_carving[] = {
    {&g_zmk_file_buff,   ZMK_FILE_BUFF_SIZE},
    {&g_zmk_emb_buff,    ZMK_EMB_BUFF_SIZE},
    {&g_zmk_data_buff,   ZMK_DATA_BUFF_SIZE},
    {&g_zmk_borrow_buff, ZMK_BORROW_BUFF_SIZE},
    {&g_zmk_sti_buff,    ZMK_STI_BUFF_SIZE},
    {&g_zmk_stn_buff,    ZMK_STN_BUFF_SIZE},
    {&g_zmk_ctrl1_buff,  ZMK_LIST_BUFF_SIZE},
    {&g_zmk_ctrl2_buff,  ZMK_LIST_BUFF_SIZE},
    {&g_zmk_temp1_buff,  ZMK_LIST_BUFF_SIZE},
    {&g_zmk_temp2_buff,  ZMK_LIST_BUFF_SIZE},
    {&g_zmk_jump_buff,   ZMK_LIST_BUFF_SIZE},
    {&g_zmk_ret1_buff,   ZMK_RET_BUFF_SIZE},
    {&g_zmk_ret2_buff,   ZMK_RET_BUFF_SIZE},
    {&g_zmk_ret3_buff,   0},  // the rest
};
// clang-format on

// bytes from the preview picture's start to the end of the work memory, and
// of the thumbnail area
uint32_t s_image_room = 0;
uint32_t s_load_image_room = 0;

// floor(v / 2), as an arithmetic shift by one
int half_down(int64_t v)
{
    // Division truncates toward zero, so a negative v goes through its magnitude: -3 gives -(4 /
    // 2) = -2.
    return (int)(v >= 0 ? v / 2 : -((-v + 1) / 2));
}

void place(_ZMK_IMAGE* im, uint8_t* area, uint32_t room, int xs, int ys, uint16_t embx, uint16_t emby)
{
    memset(im, 0, sizeof(*im));
    const int64_t bytes = (int64_t)xs * ys * 4;
    if (!area || xs <= 0 || ys <= 0 || bytes > room) {
        log::d("init_zmk_image: picture %dx%d does not fit its area", xs, ys);
        return;
    }
    memset(area, 0, (size_t)bytes);
    im->img_addr = (uint32_t*)area;
    im->img_size = (uint32_t)bytes;
    SetRect(&im->scr_rect, 0, 0, xs - 1, ys - 1);
    const float inf = INFINITY;
    // An extent of 0 gives infinity, leaving the scale to the other axis. With xs 204, ys 304 and
    // a 400 x 400 design the rates are 0.5 and 0.75; the smaller wins, rate becomes 524288, and
    // the offsets are 0 and 50.
    const float xrate = embx ? (float)(xs - 4) / embx : inf;
    const float yrate = emby ? (float)(ys - 4) / emby : inf;
    const float r = (xrate < yrate ? xrate : yrate) * 1048576.0f;
    // Below 4 pixels a side r can be negative, and with both extents 0 it is infinite; neither
    // converts to an unsigned integer.
    if (!(r >= 0))
        im->rate = 0;
    else if (r >= 4294967295.0f)
        im->rate = 0xFFFFFFFFu;
    else
        im->rate = (uint32_t)r;
    const int64_t w = (int64_t)((float)embx * (float)im->rate) >> 20;
    const int64_t h = (int64_t)((float)emby * (float)im->rate) >> 20;
    im->sx_float = (float)half_down(xs - w - 4);
    im->sy_float = (float)half_down(ys - h - 4);
}

}  // namespace

void init_zmk_mem(uint8_t* zmk_mem, uint32_t zmk_mem_size, uint8_t* load_zmk_mem, uint32_t load_zmk_mem_size)
{
    uint32_t used = 0;
    for (const carve& c : s_carving)
        used += c.size;
    // Checked before any pointer is stored, so a refused memory leaves the earlier pointers in
    // place.
    if (!zmk_mem || zmk_mem_size < used || !load_zmk_mem) {
        log::d("init_zmk_mem: work memory of %u bytes is too small", zmk_mem_size);
        return;
    }
    memset(zmk_mem, 0, zmk_mem_size);
    memset(load_zmk_mem, 0, load_zmk_mem_size);
    uint8_t* p = zmk_mem;
    for (const carve& c : s_carving) {
        *c.area = p;
        p += c.size;
    }
    g_zmk_image_buff = g_zmk_data_buff;
    s_image_room = (uint32_t)(zmk_mem + zmk_mem_size - g_zmk_image_buff);
    g_zmk_load_image_buff = load_zmk_mem;
    s_load_image_room = load_zmk_mem_size;
}

void init_zmk_param(_ZMK_PARAM* zmk_param)
{
    // Zero also selects font kind 0, for which height 200 at zoom 1 builds at 200 * 2.2214 * 0.72
    // / 10, about 32 mm.
    memset(zmk_param, 0, sizeof(*zmk_param));
    zmk_param->height = 200;
    zmk_param->density = 5;
    zmk_param->marginbottom = 9;
    zmk_param->envelopetype = 1;
}

uint8_t* get_zmk_image()
{
    return g_zmk_image_buff;
}

void init_zmk_image(_ZMK_IMAGE* zmk_image, int xs, int ys, uint16_t embx, uint16_t emby)
{
    place(zmk_image, g_zmk_image_buff, s_image_room, xs, ys, embx, emby);
}

void init_zmk_load_image(_ZMK_IMAGE* zmk_image, int xs, int ys, uint16_t embx, uint16_t emby)
{
    place(zmk_image, g_zmk_load_image_buff, s_load_image_room, xs, ys, embx, emby);
}
