// The working design's files and its select for work: sidecar and laser
// colour file together, and a design file built by code selected for work
// with its preview maps, colour pre-render and sewing time.
#include <gtest/gtest.h>

#include <cstring>

#include "design/qv_color_preview.h"
#include "design/qv_design_load.h"
#include "design/qv_embtime.h"
#include "design/qv_render.h"
#include "machine/qv_embparam.h"
#include "machine/qv_laser_color.h"
#include "machine/qv_macstate.h"
#include "machine/qv_syserror.h"
#include "tests/common/test_root.h"
#include "tests/design/dst_fixture.h"

using namespace dst_fixture;

namespace
{

void use_design(_EMB_INFO* info, const char* name, uint32_t size)
{
    InitEmbInfo(1, info);
    snprintf(info->filepath, sizeof(info->filepath), "/mnt/emb/");
    snprintf(info->filename, sizeof(info->filename), "%s", name);
    info->emb_base.filesize = size;
}

}  // namespace

TEST(DesignLoad, SidecarAndLaserColoursTravelTogether)
{
    qv_test::make_dirs("/mnt/emb");
    use_design(&g_emb_info, "ROSE.DST", 100);
    g_emb_info.color[0] = 0xF7;
    InitLaserColorInfoDefault(g_laser_color_info, LASER_COLOR_ITEMS);
    g_laser_color_info[0] = {900, 100, 600, 50};
    ASSERT_TRUE(writeembinfo("/mnt/emb/", "ROSE.DST", &g_emb_info));
    EXPECT_EQ(qv_test::read_file("/mnt/emb/ROSE.DST.inf").size(), sizeof(_EMB_INFO));
    EXPECT_EQ(qv_test::read_file("/mnt/emb/ROSE.DST.lci").size(), LASER_COLOR_FILE_SIZE);

    // another record: its own sidecar, a default laser file, the current
    // table untouched
    _EMB_INFO* other = new _EMB_INFO;
    use_design(other, "LEAF.DST", 50);
    ASSERT_TRUE(writeembinfo("/mnt/emb/", "LEAF.DST", other));
    EXPECT_EQ(g_laser_color_info[0].lasermaxlight, 900);
    _LASER_COLOR_INFO back[LASER_COLOR_ITEMS];
    ASSERT_TRUE(ReadLaserColorInfoFile("/mnt/emb/", "LEAF.DST", back, LASER_COLOR_ITEMS));
    EXPECT_EQ(back[0].lasermaxlight, 0);

    // reading the current record back brings its laser colours with it
    InitEmbInfo(0, &g_emb_info);
    InitLaserColorInfoDefault(g_laser_color_info, LASER_COLOR_ITEMS);
    ASSERT_TRUE(readembinfo("/mnt/emb/", "ROSE.DST", &g_emb_info));
    EXPECT_EQ(g_emb_info.color[0], 0xF7);
    EXPECT_EQ(g_laser_color_info[0].lasermaxlight, 900);
    EXPECT_EQ(g_laser_color_info[0].laserminspeed, 50);
    // into another record: the current laser table stays
    ASSERT_TRUE(readembinfo("/mnt/emb/", "LEAF.DST", other));
    EXPECT_EQ(g_laser_color_info[0].lasermaxlight, 900);
    // a current design without a laser file gets the defaults
    qv_test::write_file("/mnt/emb/LEAF.DST.lci", "");
    ASSERT_TRUE(readembinfo("/mnt/emb/", "LEAF.DST", &g_emb_info));
    EXPECT_EQ(g_laser_color_info[0].lasermaxlight, 0);
    // no sidecar: false, nothing changed
    g_emb_info.emb_base.mem_No = 7;
    EXPECT_FALSE(readembinfo("/mnt/emb/", "NONE.DST", &g_emb_info));
    EXPECT_EQ(g_emb_info.emb_base.mem_No, 7);
    delete other;
}

TEST(DesignLoad, SelectForWorkDrawsPrerendersAndTimes)
{
    std::vector<stitch> s;
    for (int i = 0; i < 40; i++)
        s.push_back({kind::stitch, 30, i % 2 ? 20 : -20});
    s.push_back({kind::color, 0, 0});
    for (int i = 0; i < 40; i++)
        s.push_back({kind::stitch, -30, 10});
    const std::string file = dst_file(s);
    qv_test::write_file("/mnt/emb/WAVE.DST", file);
    InitMacState(&g_mac_state);
    memset(MEM_EMB_IMAGE_BASE, 0, sizeof(MEM_EMB_IMAGE_BASE));
    initmem_invalidate_caches();
    use_design(&g_emb_info, "WAVE.DST", (uint32_t)file.size());
    g_emb_info.emb_base.src_colors = 2;

    ASSERT_EQ(selfileforwork("/mnt/emb/", "WAVE.DST", &g_emb_info.emb_base), 0u);
    const _EMB_BASE& b = g_emb_info.emb_base;
    EXPECT_EQ(b.cur_colors, 2);
    EXPECT_EQ(b.if_start, 1);
    int drawn = 0;
    for (int i = 0; i < CANVAS_PIXELS; i++)
        drawn += MEM_EMB_IMAGE_BASE[i] != 0;
    EXPECT_GT(drawn, 100) << "the preview map is drawn";
    EXPECT_TRUE(initmem_geom_cache().valid) << "the colour preview is pre-rendered";
    EXPECT_EQ(initmem_geom_cache().blink_idx, -1);
    EXPECT_EQ(initmem_geom_cache().emb_wide, b.cur_xplusa + b.cur_xnegative);
    EXPECT_TRUE(initmem_probe_use_3d()) << "a DST design is drawn with shaded lines";
    const float t = EmbTimeBucketsSec(&g_emb_time_all);
    EXPECT_GT(t, 0.0f);
    EXPECT_EQ(g_pattern_all_time, (uint32_t)(t + 0.5f));

    // a file that is no design: its code, nothing drawn or prepared afresh
    initmem_invalidate_caches();
    EXPECT_EQ(selfileforwork("/mnt/emb/", "WAVE.TXT", &g_emb_info.emb_base), (uint32_t)ERROR_ILLEGAL_FILE);
    EXPECT_FALSE(initmem_geom_cache().valid);
}
