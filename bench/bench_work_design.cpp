// bench_work_design: building the working design from a generated
// 1,000,000-stitch DST file turned by 30 degrees, scaled to 120 % and
// repeated 2 x 2, against decoding the same four inputs into stitch words,
// one after another, in the same run. Prints the build's milliseconds and
// stitches a second and its time as a multiple of the decoding (target:
// within 4).
//
//   bench_work_design [stitches, default 1000000] [runs, default 3]
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_clock.h"
#include "bench_root.h"
#include "design/qv_embdecode.h"
#include "design/qv_embmemory.h"
#include "design/qv_stitch.h"
#include "design/qv_stitch_writer.h"
#include "design/qv_workdesign.h"
#include "machine/qv_embinfo.h"
#include "machine/qv_embparam.h"
#include "platform/qv_root.h"
#include "uilt/durable_file.h"
#include "uilt/log.h"

namespace
{

typedef std::chrono::steady_clock clk;

// A design as designs go, n stitches in sections of 400: satin columns
// (zig-zags of 3.5 mm advancing 0.3 mm), tatami fill (rows of 4.0 mm steps
// turning every 20 stitches), running stitches round a circle, jumps to the
// next section beside it and now and then a colour change.
stitch_writer generate(uint32_t n)
{
    stitch_writer w;
    for (uint32_t i = 0; i < n; i++) {
        const uint32_t k = i % 400;
        if (k < 160) {
            w.move(k % 2 ? -35 : 35, 3);  // satin column
        } else if (k < 320) {
            const uint32_t row = (k - 160) / 20, at = (k - 160) % 20;
            if (at == 19)
                w.move(0, 4);  // the next row
            else
                w.move(row % 2 ? -40 : 40, 0);
        } else if (k < 398) {
            const double t = (k - 320) * 6.2831853 / 78;  // a running stitch round a circle
            w.move((int)lround(20 * cos(t)), (int)lround(20 * sin(t)));
        } else if (k == 398 && i % 20000 == 398) {
            w.color();
        } else if (k == 399) {
            const int section = (int)(i / 400) % 10;  // the next section starts beside this one
            w.jump(section * 150 - w.x(), -w.y());
        }
    }
    w.end();
    return w;
}

_EMB_BASE work_base(const _FLOWER_INFO& d, size_t size)
{
    static _EMB_INFO info;
    InitEmbInfo(1, &info);
    _EMB_BASE b = info.emb_base;
    b.filesize = (uint32_t)size;
    b.angle = 30;
    b.xrate = b.yrate = 120;
    b.xrepeat = b.yrepeat = 2;
    b.xtransition = 6000;
    b.ytransition = 6000;
    b.xrepair = 1;
    b.src_xplusa = (uint16_t)d.xp;
    b.src_xnegative = (uint16_t)d.xn;
    b.src_yplusa = (uint16_t)d.yp;
    b.src_ynegative = (uint16_t)d.yn;
    return b;
}

// Decodes the file once for every input, each into its own stretch of
// words, as the build puts each input after the one before: the words of
// one input, or -1.
long decode_inputs(const std::string& file, std::vector<uint16_t>& words, uint32_t inputs)
{
    const uint32_t each = (uint32_t)(words.size() / inputs);
    long n = -1;
    for (uint32_t i = 0; i < inputs; i++)
        n = read_design_image(FILE_DST, reinterpret_cast<const uint8_t*>(file.data()), (uint32_t)file.size(),
                              words.data() + (size_t)i * each, each);
    return n;
}

}  // namespace

int main(int argc, char** argv)
{
    const uint32_t stitches = argc > 1 ? (uint32_t)atol(argv[1]) : 1000000;
    const int runs = argc > 2 ? atoi(argv[2]) : 3;
    const std::string root = bench_root();
    if (root.empty())
        return 2;

    const stitch_writer design = generate(stitches);
    const _FLOWER_INFO& d = design.info();
    const std::string bytes = design.dst_file();
    if (bytes.empty() || !durable_replace("/mnt/emb/BENCH.DST", bytes)) {
        fprintf(stderr, "bench_work_design: cannot write the design\n");
        return 1;
    }
    g_emb_param.satincomplevel = 1;
    _EMB_BASE b = work_base(d, bytes.size());
    const uint32_t inputs = b.xrepeat * b.yrepeat;
    static std::vector<uint16_t> words((size_t)inputs * (stitches * 2 + 16));
    double decode_ms = 1e30, build_ms = 1e30;
    long decoded = 0;
    for (int r = 0; r < runs; r++) {
        clk::time_point t0 = clk::now();
        decoded = decode_inputs(bytes, words, inputs);
        decode_ms = std::min(decode_ms, ms_since(t0));
        b = work_base(d, bytes.size());
        t0 = clk::now();
        const uint32_t rc = work_design_build("/mnt/emb/", "BENCH.DST", &b);
        build_ms = std::min(build_ms, ms_since(t0));
        if (rc != 0 || decoded < 0) {
            fprintf(stderr, "bench_work_design: build %u, decode %ld\n", rc, decoded);
            return 1;
        }
    }
    printf("design: %u stitches, %zu bytes, %ld words decoded\n", stitches, bytes.size(), decoded);
    printf("decode into words (reference), the %u inputs: %.1f ms, %.0f stitches/s\n", inputs, decode_ms,
           inputs * stitches / (decode_ms / 1000));
    printf("build, 30 degrees, 120 %%, 2 x 2 repeat, satin repair 2: %.1f ms, %.0f input stitches/s; "
           "%u words, %u stitches out\n",
           build_ms, inputs * stitches / (build_ms / 1000), b.memory_totle, b.cur_stitches);
    const double ratio = build_ms / decode_ms;
    printf("build / decoding the same %u inputs: %.2f (target: within 4: %s)\n", inputs, ratio,
           ratio <= 4.0 ? "met" : "missed");
    printf("build / decoding the file once: %.2f\n", inputs * build_ms / decode_ms);
    return 0;
}
