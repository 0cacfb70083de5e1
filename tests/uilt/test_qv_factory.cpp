// The device code from the identity files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <vector>

#include "platform/qv_root.h"
#include "tests/common/test_root.h"
#include "uilt/qv_factory.h"

namespace
{

// Builds the four record bytes by hand, apart from the code under test: year in bits 0 to 6, month
// in 7 to 10, day in 11 to 15, then the number in the third byte. The fourth byte stays zero.
std::string id_bytes(unsigned year, unsigned month, unsigned day, unsigned number)
{
    // 25, 9, 23 gives 25 | 1152 | 47104 = 0xBC99, stored low byte first as 99 BC.
    unsigned word = year | (month << 7) | (day << 11);
    std::string s(4, '\0');
    s[0] = static_cast<char>(word & 0xFF);
    s[1] = static_cast<char>(word >> 8);
    s[2] = static_cast<char>(number);
    return s;
}

}  // namespace

// The code is six type characters, one base-36 digit each for year, month and day, and three
// decimal digits: 25, 9, 23, 7 ends in P9N007. A zero or absent type byte shows as '0', and the
// year is taken modulo 36, so 46 gives A.
TEST(DeviceCode, FromTheTwoIdentityRecords)
{
    struct {
        std::string type;  // empty: no type file
        int year, month, day, number;
        bool id_file;
        const char* code;
    } cases[] = {
        {"ABjy01", 25, 9, 23, 7, true, "ABjy01P9N007"},
        {"", 0, 0, 0, 0, false, "000000000000"},
        {std::string("A\0B\0\0C", 6), 35, 15, 31, 255, true, "A0B00CZFV255"},
        {"XYZ123", 36 + 10, 12, 9, 100, true, "XYZ123AC9100"},
        {"abc", 0, 1, 10, 0, true, "abc00001A000"},  // a short file leaves zeros
        {std::string("ABj\0CD", 6), 36, 10, 9, 5, true, "ABj0CD0A9005"},
        {"ABCDEF", 45, 1, 10, 0, true, "ABCDEF91A000"},
        {"ABCDEF", 127, 0, 0, 0, true, "ABCDEFJ00000"},  // 127 mod 36 is 19
    };
    for (const auto& c : cases) {
        // Both records go first, so a case that omits one cannot read what the previous case left.
        unlink(qv_path("/mnt/factory/qv_factory.dat").c_str());
        unlink(qv_path("/mnt/factory/qv_factory_id.dat").c_str());
        if (!c.type.empty())
            qv_test::write_file("/mnt/factory/qv_factory.dat", c.type);
        if (c.id_file)
            qv_test::write_file("/mnt/factory/qv_factory_id.dat",
                                id_bytes(static_cast<unsigned>(c.year), static_cast<unsigned>(c.month),
                                         static_cast<unsigned>(c.day), static_cast<unsigned>(c.number)));
        EXPECT_EQ(get_device_code_string(), c.code) << c.code;
    }
}

TEST(DeviceCode, ProductionRecordBitFields)
{
    qv_test::write_file("/mnt/factory/qv_factory_id.dat", id_bytes(25, 9, 23, 7));
    ID id;
    ASSERT_TRUE(read_qv_factory_id(&id));
    EXPECT_EQ(id.year, 25u);
    EXPECT_EQ(id.month, 9u);
    EXPECT_EQ(id.day, 23u);
    EXPECT_EQ(id.number, 7u);
    // Without the record the read has to report failure, not a record of zeros.
    unlink(qv_path("/mnt/factory/qv_factory_id.dat").c_str());
    EXPECT_FALSE(read_qv_factory_id(&id));
}

TEST(DeviceCode, IdentityRecordsWrittenByTheEditor)
{
    uint32_t y, m, d, n;
    id_to_str(str_to_id(25, 9, 23, 7), &y, &m, &d, &n);
    EXPECT_EQ(std::vector<uint32_t>({y, m, d, n}), std::vector<uint32_t>({25, 9, 23, 7}));
    // The largest values fill all 7 + 4 + 5 + 8 = 24 bits.
    EXPECT_EQ(str_to_id(127, 15, 31, 255), 0xFFFFFFu);

    qv_test::make_dirs("/mnt/factory");
    unlink(qv_path("/mnt/factory/qv_factory_id.dat").c_str());
    unlink(qv_path("/mnt/factory/qv_factory.dat").c_str());
    // Both calls answer true while their record is absent and false once it is written.
    EXPECT_TRUE(b_factory_id_show());
    EXPECT_TRUE(b_factory_show());
    ID none = {};
    EXPECT_FALSE(write_qv_factory_id(&none)) << "no date";
    EXPECT_FALSE(write_qv_factory_id(nullptr));
    // The two refused writes must not have created a record.
    EXPECT_TRUE(b_factory_id_show());

    ID id = {};
    id.year = 25, id.month = 9, id.day = 23, id.number = 7;
    ASSERT_TRUE(write_qv_factory_id(&id));
    _qv_factory f = {{'A', 'B'}, {'j', 'y'}, {'0', '1'}};
    ASSERT_TRUE(write_qv_factory(&f));
    // Compared with bytes packed in this file, so a mistake shared by the editor's packing and
    // unpacking would still show.
    EXPECT_EQ(qv_test::read_file("/mnt/factory/qv_factory_id.dat"), id_bytes(25, 9, 23, 7));
    EXPECT_EQ(qv_test::read_file("/mnt/factory/qv_factory.dat"), "ABjy01");
    EXPECT_FALSE(b_factory_id_show());
    EXPECT_FALSE(b_factory_show());
    EXPECT_EQ(get_device_code_string(), "ABjy01P9N007");
}
