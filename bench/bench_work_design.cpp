// bench_work_design: building the working design from a generated
// 1,000,000-stitch DST file turned by 30 degrees, scaled to 120 % and
// repeated 2 x 2, against decoding the same file into stitch words in the
// same run. Prints the build's milliseconds and stitches a second and its
// time as a multiple of decoding the same four inputs (target: within 4).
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

#include "design/qv_embdecode.h"
#include "design/qv_embmemory.h"
#include "design/qv_stitch.h"
#include "design/qv_workdesign.h"
#include "machine/qv_embinfo.h"
#include "machine/qv_embparam.h"
#include "platform/qv_root.h"
#include "uilt/durable_file.h"
#include "uilt/log.h"

namespace
{

typedef std::chrono::steady_clock clk;

double ms_since(clk::time_point t0)
{
    return std::chrono::duration<double, std::milli>(clk::now() - t0).count();
}

struct design_file {
    std::string bytes;
    _FLOWER_INFO info{};
};

// A design as designs go, n move words in sections of 400: satin columns
// (zig-zags of 3.5 mm advancing 0.3 mm), tatami fill (rows of 4.0 mm steps
// turning every 20 stitches), running stitches round a circle, jumps to the
// next section beside it and now and then a colour change.
design_file generate(uint32_t n)
{
    std::vector<uint16_t> w;
    design_file d;
    int x = 0, y = 0;
    auto move = [&](int dx, int dy) {
        w.push_back(st_move(dx, dy));
        x += dx;
        y += dy;
        d.info.xp = std::max(d.info.xp, x);
        d.info.xn = std::max(d.info.xn, -x);
        d.info.yp = std::max(d.info.yp, y);
        d.info.yn = std::max(d.info.yn, -y);
    };
    // a jump in pieces of the largest step
    auto jump = [&](int dx, int dy) {
        while (dx || dy) {
            const int sx = std::max(-ST_MAX_STEP, std::min(ST_MAX_STEP, dx));
            const int sy = std::max(-ST_MAX_STEP, std::min(ST_MAX_STEP, dy));
            w.push_back(ST_JUMP);
            move(sx, sy);
            dx -= sx;
            dy -= sy;
        }
    };
    for (uint32_t i = 0; i < n; i++) {
        const uint32_t k = i % 400;
        if (k < 160) {
            move(k % 2 ? -35 : 35, 3);  // satin column
        } else if (k < 320) {
            const uint32_t row = (k - 160) / 20, at = (k - 160) % 20;
            if (at == 19)
                move(0, 4);  // the next row
            else
                move(row % 2 ? -40 : 40, 0);
        } else if (k < 398) {
            const double t = (k - 320) * 6.2831853 / 78;  // a running stitch round a circle
            move((int)lround(20 * cos(t)), (int)lround(20 * sin(t)));
        } else if (k == 398 && i % 20000 == 398) {
            w.push_back(ST_COLOR);
            move(0, 0);
            d.info.co++;
        } else if (k == 399) {
            const int section = (int)(i / 400) % 10;  // the next section starts beside this one
            jump(section * 150 - x, -y);
        }
    }
    w.push_back(ST_END);
    d.info.st = (int32_t)n;
    d.info.lastx = x;
    d.info.lasty = y;
    d.bytes.assign(DST_HEADER_SIZE, ' ');
    SetDstDsbHeader(&d.info, reinterpret_cast<uint8_t*>(&d.bytes[0]));
    std::vector<uint8_t> rec(w.size() * 3 + 4);
    uint16_t* start = w.data();
    const long len = DecodeToDstFile(&start, w.data() + w.size(), rec.data(), rec.size());
    d.bytes.append(reinterpret_cast<const char*>(rec.data()), (size_t)len);
    return d;
}

_EMB_BASE work_base(const design_file& d)
{
    static _EMB_INFO info;
    InitEmbInfo(1, &info);
    _EMB_BASE b = info.emb_base;
    b.filesize = (uint32_t)d.bytes.size();
    b.angle = 30;
    b.xrate = b.yrate = 120;
    b.xrepeat = b.yrepeat = 2;
    b.xtransition = 6000;
    b.ytransition = 6000;
    b.xrepair = 1;
    b.src_xplusa = (uint16_t)d.info.xp;
    b.src_xnegative = (uint16_t)d.info.xn;
    b.src_yplusa = (uint16_t)d.info.yp;
    b.src_ynegative = (uint16_t)d.info.yn;
    return b;
}

}  // namespace

int main(int argc, char** argv)
{
    const uint32_t stitches = argc > 1 ? (uint32_t)atol(argv[1]) : 1000000;
    const int runs = argc > 2 ? atoi(argv[2]) : 3;
    char tmpl[] = "/tmp/qv_bench_XXXXXX";
    if (!mkdtemp(tmpl)) {
        perror("mkdtemp");
        return 2;
    }
    const std::string root = tmpl;
    qv_set_root(root);
    mkdir((root + "/opt").c_str(), 0777);
    mkdir((root + "/mnt").c_str(), 0777);
    mkdir((root + "/mnt/emb").c_str(), 0777);
    log::init();
    log::setConsoleOutput(false);

    const design_file d = generate(stitches);
    if (!durable_replace("/mnt/emb/BENCH.DST", d.bytes)) {
        fprintf(stderr, "bench_work_design: cannot write the design\n");
        return 1;
    }
    g_emb_param.satincomplevel = 1;
    static std::vector<uint16_t> words(stitches * 2 + 16);
    double decode_ms = 1e30, build_ms = 1e30;
    long decoded = 0;
    _EMB_BASE b = work_base(d);
    for (int r = 0; r < runs; r++) {
        clk::time_point t0 = clk::now();
        decoded = read_design_image(FILE_DST, reinterpret_cast<const uint8_t*>(d.bytes.data()),
                                    (uint32_t)d.bytes.size(), words.data(), (uint32_t)words.size());
        decode_ms = std::min(decode_ms, ms_since(t0));
        b = work_base(d);
        t0 = clk::now();
        const uint32_t rc = work_design_build("/mnt/emb/", "BENCH.DST", &b);
        build_ms = std::min(build_ms, ms_since(t0));
        if (rc != 0 || decoded < 0) {
            fprintf(stderr, "bench_work_design: build %u, decode %ld\n", rc, decoded);
            return 1;
        }
    }
    const uint32_t inputs = b.xrepeat * b.yrepeat;
    printf("design: %u stitches, %zu bytes, %ld words decoded\n", stitches, d.bytes.size(), decoded);
    printf("decode into words (reference): %.1f ms, %.0f stitches/s\n", decode_ms,
           stitches / (decode_ms / 1000));
    printf("build, 30 degrees, 120 %%, 2 x 2 repeat, satin repair 2: %.1f ms, %.0f input stitches/s; "
           "%u words, %u stitches out\n",
           build_ms, inputs * stitches / (build_ms / 1000), b.memory_totle, b.cur_stitches);
    const double ratio = build_ms / (inputs * decode_ms);
    printf("build / decoding the same %u inputs: %.2f (target: within 4) %s\n", inputs, ratio,
           ratio <= 4.0 ? "ok" : "OVER");
    printf("build / decoding the file once: %.2f\n", build_ms / decode_ms);
    qv_remove_tree(root);
    return 0;
}
