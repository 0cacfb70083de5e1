// The empty design record and loading the record of the current design.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "machine/qv_embinfo.h"
#include "tests/common/test_root.h"
#include "uilt/emb_path.h"

namespace
{

// Fills every byte of the record with one known value, padding included, so a check can tell a
// byte the code under test wrote from one it left alone.
std::unique_ptr<_EMB_INFO> filled(uint8_t byte)
{
    std::unique_ptr<_EMB_INFO> info(new _EMB_INFO);
    memset(info.get(), byte, sizeof(_EMB_INFO));
    return info;
}

std::string raw(const _EMB_INFO& info)
{
    return std::string((const char*)&info, sizeof(info));
}

// Only these bytes of an empty record are not zero: offset, value.
void expect_empty(const _EMB_INFO& info, int mem_No)
{
    const uint8_t* b = (const uint8_t*)&info;
    const size_t base = offsetof(_EMB_INFO, emb_base);
    for (size_t i = 0; i < sizeof(info); i++) {
        int expect = 0;
        // Only the low byte of the number is expected here and the high byte must be 0, so this
        // helper works for mem_No up to 255.
        if (i == base + offsetof(_EMB_BASE, mem_No))
            expect = mem_No;
        if (i == base + offsetof(_EMB_BASE, xrate) || i == base + offsetof(_EMB_BASE, yrate))
            expect = 100;
        if (i == base + offsetof(_EMB_BASE, xrepeat) || i == base + offsetof(_EMB_BASE, yrepeat))
            expect = 1;
        // Stops at the first wrong byte, since one misplaced field could otherwise report
        // thousands of the 83,504.
        ASSERT_EQ(b[i], expect) << "byte " << i;
    }
}

}  // namespace

TEST(EmbInfo, InitGivesTheEmptyRecord)
{
    auto info = filled(0xAA);
    InitEmbInfo(5, info.get());
    expect_empty(*info, 5);
    // 0x0102 needs both bytes of the field, which the first call with 5 cannot show.
    InitEmbInfo(0x0102, info.get());
    EXPECT_EQ(info->emb_base.mem_No, 0x0102);
}

TEST(EmbInfo, RecordFileOfOneRecordLoads)
{
    auto rec = filled(0);
    InitEmbInfo(7, rec.get());
    strcpy(rec->filepath, "/mnt/emb/");
    strcpy(rec->filename, "rose.dst");
    rec->emb_base.cur_stitches = 4321;
    rec->color[0] = 3;
    qv_test::write_file("/mnt/emb/rose.inf", raw(*rec));

    auto info = filled(0x55);
    EXPECT_TRUE(LoadEmbInfoFile("/mnt/emb/rose.inf", info.get()));
    // Equal even after the loader has ended both names, because InitEmbInfo already left zeros
    // behind them.
    EXPECT_EQ(raw(*info), raw(*rec));
}

TEST(EmbInfo, RecordFileOfWrongSizeIsRefused)
{
    auto rec = filled(0x11);
    // A number other than 0 in the file, so the 0 checked below cannot have been copied from it.
    rec->emb_base.mem_No = 9;
    const std::string full = raw(*rec);
    struct row {
        const char* name;
        std::string data;
    };
    const row rows[] = {
        {"empty", ""},
        {"short by one", full.substr(0, full.size() - 1)},
        {"half", full.substr(0, full.size() / 2)},
        {"long by one", full + "x"},
    };
    for (const row& r : rows) {
        qv_test::write_file("/mnt/emb/bad.inf", r.data);
        auto info = filled(0x22);
        EXPECT_FALSE(LoadEmbInfoFile("/mnt/emb/bad.inf", info.get())) << r.name;
        EXPECT_EQ(info->emb_base.mem_No, 0) << r.name;
    }
    auto info = filled(0x22);
    EXPECT_FALSE(LoadEmbInfoFile("/mnt/emb/missing.inf", info.get()));
    EXPECT_EQ(info->emb_base.mem_No, 0);
    EXPECT_FALSE(LoadEmbInfoFile("", info.get()));
}

TEST(EmbInfo, NamesWithoutTerminatorAreCut)
{
    auto rec = filled('A');
    rec->emb_base.mem_No = 3;
    qv_test::write_file("/mnt/emb/a.inf", raw(*rec));
    auto info = filled(0);
    ASSERT_TRUE(LoadEmbInfoFile("/mnt/emb/a.inf", info.get()));
    // filename follows filepath directly, so without a zero in its last byte strlen would run on
    // past 128. With it the length is 127.
    EXPECT_EQ(strlen(info->filepath), sizeof(info->filepath) - 1);
    EXPECT_EQ(strlen(info->filename), sizeof(info->filename) - 1);
}

TEST(EmbInfo, StartUpLoad)
{
    auto info = filled(0x77);
    // no design selected yet
    ASSERT_TRUE(set_emb_path(""));
    GetEmbInfo(info.get());
    expect_empty(*info, 0);

    // the record is the sidecar of the design the path file names
    ASSERT_TRUE(set_emb_path("/mnt/emb/cur.DST"));
    EXPECT_EQ(qv_test::read_file("/opt/qv_emb_path.txt"), "/mnt/emb/cur.DST");
    auto rec = filled(0x33);
    rec->emb_base.mem_No = 0;
    qv_test::write_file("/mnt/emb/cur.DST.inf", raw(*rec));
    // Filled again because the record is already empty from the call above, and a load that did
    // nothing would pass.
    info = filled(0x77);
    GetEmbInfo(info.get());
    // a record without memory number is the empty record, whatever it holds
    expect_empty(*info, 0);

    rec->emb_base.mem_No = 12;
    qv_test::write_file("/mnt/emb/cur.DST.inf", raw(*rec));
    GetEmbInfo(info.get());
    EXPECT_EQ(info->emb_base.mem_No, 12);
    EXPECT_EQ(info->color[10], 0x33);

    // The record still holds number 12 here, so the empty result shows that a missing sidecar
    // clears what was loaded before.
    ASSERT_TRUE(set_emb_path("/mnt/emb/none.DST"));
    GetEmbInfo(info.get());
    expect_empty(*info, 0);
}

TEST(EmbInfo, DesignPathKeeps255Bytes)
{
    // 9 + 291 gives 300 bytes. The call still succeeds, and the stored path keeps the 9 leading
    // bytes and 246 letters.
    const std::string long_path = "/mnt/emb/" + std::string(291, 'a');
    ASSERT_TRUE(set_emb_path(long_path));
    EXPECT_EQ(get_emb_path(), long_path.substr(0, 255));
    // The file is emptied without set_emb_path, which shows that the path is read back from it and
    // not remembered. The sidecar path is then empty too, not a bare ".inf".
    qv_test::write_file("/opt/qv_emb_path.txt", "");
    EXPECT_EQ(get_emb_path(), "");
    EXPECT_EQ(get_emb_info_path(), "");
}
