/*
 * Runs the design builder with a file callback chosen by the test and collects its result. For
 * builds from memory, serve_from numbers the inputs and installs serve, which finds its files
 * through the shared pointer s_served; build_files installs buildembcallback instead. The callback
 * is a global, so each build sets it before calling CombineFlowerToMemory, and builds cannot
 * overlap.
 */
#include "tests/design/combine_fixture.h"

#include <cstring>
#include <deque>

#include "design/qv_design_file.h"
#include "design/qv_stitch.h"

namespace combine_fixture
{

namespace
{

// Not owned: the caller's served object has to live as long as serve may be called.
served* s_served = nullptr;

const char* request_name(FILE_DECODE_HANDLE h)
{
    switch (h) {
    case DECODE_OPEN: return "open";
    case DECODE_READ: return "read";
    case DECODE_COMPLETE: return "complete";
    case DECODE_OVER: return "over";
    default: return "null";
    }
}

bool serve(_COMBINE_INFO* info, _COMBINE_FLOWER* f)
{
    served& s = *s_served;
    std::string what = request_name(info->fil_handle);
    if (info->fil_handle != DECODE_OVER)
        what += " " + std::to_string(f->file_No);
    // Recorded before the refusal below, so a refused request shows in the list too.
    s.requests.push_back(what);
    if (info->fil_handle == s.fail_on)
        return false;
    // A name missing from the map is added as an empty file, so its reads give only filler bytes.
    const std::string& file = s.files[f->name];
    switch (info->fil_handle) {
    case DECODE_OPEN: info->fil_cur_size = 0; break;
    case DECODE_READ:
        memset(info->sava_buff, 0xEE, sizeof(info->sava_buff));  // "may hold anything"
        // A file of 700 bytes gives 512 bytes, then 188 followed by 0xEE filler; the position
        // moves on by 512 regardless.
        if (info->fil_cur_size < file.size())
            memcpy(info->sava_buff, file.data() + info->fil_cur_size,
                   std::min<size_t>(512, file.size() - info->fil_cur_size));
        info->fil_cur_size += 512;
        break;
    case DECODE_COMPLETE:
        info->fil_cur_size = 0;
        info->bar_cur_progress += f->file_size;
        break;
    default: break;
    }
    info->fil_handle = DECODE_NULL;
    return true;
}

result run(std::vector<_COMBINE_FLOWER>& inputs, size_t capacity)
{
    result r{};
    r.out.assign(capacity, 0);
    // The builder takes the buffer size in bytes, two for each word of capacity.
    InitCombineInfo(&r.job, r.out.data(), (uint32_t)(capacity * 2));
    r.rc = CombineFlowerToMemory(inputs.data(), &r.job, (uint16_t)inputs.size());
    r.sum = r.job.complete_emb_info;
    // Cut to the length the builder reports; a failed build gives an empty stream.
    r.out.resize(r.rc == 0 ? r.sum.memory_totle : 0);
    return r;
}

}  // namespace

_COMBINE_FLOWER input(const std::string& name, const std::string& file, int type)
{
    // A deque leaves its elements in place when it grows; in a vector the strings could move and
    // leave earlier flowers with dangling pointers.
    static std::deque<std::string> names;  // the flower keeps a pointer to its name
    names.push_back(name);
    _COMBINE_FLOWER f{};
    f.path = "/mnt/emb/";
    f.name = names.back().c_str();
    f.file_type = (uint8_t)type;
    f.xrate = 100;
    f.yrate = 100;
    f.file_size = (uint32_t)file.size();
    return f;
}

void serve_from(served& s, std::vector<_COMBINE_FLOWER>& inputs)
{
    for (size_t i = 0; i < inputs.size(); i++)
        inputs[i].file_No = (uint8_t)i;
    s_served = &s;
    CombineFlowerCallBack = serve;
}

result build(served& s, std::vector<_COMBINE_FLOWER> inputs, size_t capacity)
{
    serve_from(s, inputs);
    return run(inputs, capacity);
}

int build_into(served& s, std::vector<_COMBINE_FLOWER> inputs, uint16_t* out, size_t capacity)
{
    serve_from(s, inputs);
    _COMBINE_INFO job;
    InitCombineInfo(&job, out, (uint32_t)(capacity * 2));
    return CombineFlowerToMemory(inputs.data(), &job, (uint16_t)inputs.size());
}

result build_files(std::vector<_COMBINE_FLOWER> inputs, size_t capacity)
{
    // file_No stays as the caller set it; input() leaves it 0.
    CombineFlowerCallBack = buildembcallback;
    return run(inputs, capacity);
}

std::vector<point> positions(const words& w)
{
    std::vector<point> p;
    int x = 0, y = 0;
    for (uint16_t v : w) {
        // Codes add no point, but a move of 0, 0 repeats the last one.
        if (st_is_code(v))
            continue;
        int16_t xy[2];
        GetXYFromData(v, xy);
        x += xy[0];
        y += xy[1];
        p.push_back({x, y});
    }
    return p;
}

}  // namespace combine_fixture
