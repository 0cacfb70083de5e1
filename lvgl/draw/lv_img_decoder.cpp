// Image decoding front end and the cache of decoded pictures.
//
// Threads: the toolkit's thread only.
#include "lv_img_decoder.h"

#include <cstring>
#include <list>

#include "../misc/lv_fs.h"
#include "../misc/lv_log.h"

namespace
{

// Resolves an image source to a descriptor of its pixels. A variable source is its own descriptor;
// a file source is a path looked up in a list of decoded pictures, and on a miss the file is read,
// decoded and put at the front. Both get_info and open go through that lookup, so whichever comes
// first pays for the decoding. The descriptors point into their list entries, so removing an entry
// ends the life of the pointers handed out for it.
struct entry {
    std::string key;
    lv_img_decoded img;
    lv_img_dsc_t dsc;
};

// A list keeps its nodes in place, so reordering or adding entries leaves descriptors already
// handed out valid.
std::list<entry> s_cache;  // most recently used first
size_t s_max_entries = 1024;
const size_t s_max_bytes = 256u << 20;

size_t cache_bytes()
{
    size_t n = 0;
    for (const entry& e : s_cache)
        n += e.img.px.size() * 4;
    return n;
}

void trim()
{
    // The front entry stays even when it alone breaks a limit, since the lookup returns a pointer
    // to it right after trimming. At 2047 x 2047 a picture takes 16760836 bytes, so 16 of that
    // size fit in the byte limit.
    while (s_cache.size() > 1 && (s_cache.size() > s_max_entries || cache_bytes() > s_max_bytes))
        s_cache.pop_back();
}

bool decode_file(const char* path, lv_img_decoded* out)
{
    std::string data;
    if (!lv_fs_load_file(path, &data, LV_IMG_MAX_FILE)) {
        LV_LOG_WARN("lv_img: cannot open %s", path);
        return false;
    }
    auto* d = (const uint8_t*)data.data();
    size_t n = data.size();
    bool ok = false;
    // The leading bytes choose the decoder; the file's extension plays no part.
    if (n >= 8 && memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0)
        ok = lv_img_decode_png(d, n, out);
    else if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8)
        ok = lv_img_decode_jpg(d, n, out);
    else if (n >= 2 && d[0] == 'B' && d[1] == 'M')
        ok = lv_img_decode_bmp(d, n, out);
    if (ok && (out->w == 0 || out->h == 0 || out->w > LV_IMG_MAX_SIDE || out->h > LV_IMG_MAX_SIDE))
        ok = false;
    if (!ok)
        LV_LOG_WARN("lv_img: cannot decode %s", path);
    return ok;
}

}  // namespace

const lv_img_dsc_t* _lv_img_cache_get(const void* src)
{
    lv_img_src_t t = lv_img_src_get_type(src);
    if (t == LV_IMG_SRC_VARIABLE)
        return (const lv_img_dsc_t*)src;
    if (t != LV_IMG_SRC_FILE)
        return nullptr;
    const char* path = (const char*)src;
    for (auto it = s_cache.begin(); it != s_cache.end(); ++it) {
        if (it->key == path) {
            if (it != s_cache.begin())
                s_cache.splice(s_cache.begin(), s_cache, it);
            return &s_cache.front().dsc;
        }
    }
    entry e;
    // A failure is not cached, so a file that appears later is found by the next call.
    if (!decode_file(path, &e.img))
        return nullptr;
    e.key = path;
    s_cache.push_front(std::move(e));
    // Filled in only after the move, so that the data pointer is taken from the vector the list
    // keeps.
    entry& f = s_cache.front();
    f.dsc = lv_img_dsc_t{};
    f.dsc.header.cf = LV_IMG_CF_TRUE_COLOR_ALPHA;
    f.dsc.header.w = f.img.w;
    f.dsc.header.h = f.img.h;
    f.dsc.data_size = (uint32_t)(f.img.px.size() * 4);
    f.dsc.data = (const uint8_t*)f.img.px.data();
    trim();
    return &s_cache.front().dsc;
}

lv_res_t lv_img_decoder_get_info(const void* src, lv_img_header_t* header)
{
    *header = lv_img_header_t{};
    const lv_img_dsc_t* d = _lv_img_cache_get(src);
    if (!d)
        return LV_RES_INV;
    *header = d->header;
    return LV_RES_OK;
}

lv_res_t lv_img_decoder_open(lv_img_decoder_dsc_t* dsc, const void* src, lv_color_t color, int32_t frame_id)
{
    (void)color;
    (void)frame_id;
    *dsc = lv_img_decoder_dsc_t{};
    dsc->src = src;
    dsc->src_type = lv_img_src_get_type(src);
    const lv_img_dsc_t* d = _lv_img_cache_get(src);
    if (!d) {
        dsc->error_msg = "cannot decode";
        return LV_RES_INV;
    }
    dsc->header = d->header;
    // Borrowed from the source or the cache; closing just drops the pointer.
    dsc->img_data = d->data;
    return LV_RES_OK;
}

void lv_img_decoder_close(lv_img_decoder_dsc_t* dsc)
{
    dsc->img_data = nullptr;
}

void lv_img_cache_invalidate_src(const void* src)
{
    if (!src) {
        s_cache.clear();
        return;
    }
    if (lv_img_src_get_type(src) != LV_IMG_SRC_FILE)
        return;
    for (auto it = s_cache.begin(); it != s_cache.end();) {
        if (it->key == (const char*)src)
            it = s_cache.erase(it);
        else
            ++it;
    }
}

void lv_img_cache_set_size(uint16_t new_entry_cnt)
{
    s_max_entries = new_entry_cnt ? new_entry_cnt : 1;
    trim();
}

void _lv_img_cache_deinit(void)
{
    s_cache.clear();
}
