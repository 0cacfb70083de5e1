// The device identity window in the panel program's user interface: its
// fields typed on its own keyboard, their limits, the device code of a
// confirmed entry, and the two records saved and checked.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/qv_root.h"
#include "qv_ctl/qvbtn2.h"
#include "qv_win/win_factory.h"
#include "qv_zpp/qv_app.h"
#include "tests/common/test_root.h"
#include "tests/qv_win/panel_fixture.h"

namespace
{

// Drives the device identity window through its click handler and checks the shown code, the
// popups and the two record files. The fixture removes both records, shows the window and clears
// the popups before each test. enter() fills the seven fields through type(), which selects a
// field and then clicks the key that key_for() finds for each character. A test then clicks
// btn_yes, which checks the entry and shows the code, and btn_save, which writes the records.
// Selecting a field in between drops the confirmed code.
typedef std::vector<std::string> texts;

// Paths as the panel program names them: stat, unlink and rmdir need qv_path() around them, while
// the qv_test helpers take them as they are.
const char* const k_type_file = "/mnt/factory/qv_factory.dat";
const char* const k_id_file = "/mnt/factory/qv_factory_id.dat";

class IdentityWindow : public PanelEnv
{
protected:
    panel_test::options wants() const override
    {
        panel_test::options o;
        o.design = false;
        o.all_windows = true;
        return o;
    }
    void SetUp() override
    {
        PanelEnv::SetUp();
        fac = dynamic_cast<win_factory*>(app->get_win("win_factory"));
        ASSERT_NE(fac, nullptr);
        // A record left by an earlier test would make exists() true without a save, so both go
        // before the window is shown.
        unlink(qv_path(k_type_file).c_str());
        unlink(qv_path(k_id_file).c_str());
        app->show_win("win_factory");
        pass(2);
        clear_popups();
    }
    void TearDown() override
    {
        // AFailedWriteIsReported leaves a folder at this path, which the unlink in SetUp cannot
        // remove. On a plain file or a missing one rmdir just fails, so the other tests are not
        // affected.
        rmdir(qv_path(k_type_file).c_str());
        PanelEnv::TearDown();
    }

    void click(qvbtn2* b)
    {
        ASSERT_NE(b, nullptr);
        // OnClicked is called directly, so a disabled key has to be caught here. A failed ASSERT
        // returns from click() only; the caller goes on.
        ASSERT_NE(b->get_state(), QV_STATE_DISABLE) << b->name() << " is disabled";
        fac->OnClicked(b, 0);
    }
    // The key that types c, the keyboard turned to its page and case first.
    qvbtn2* key_for(char c)
    {
        // c must be a digit or an ASCII letter: any other character would give an index outside
        // btn_26_.
        if (c >= '0' && c <= '9') {
            if (fac->m_type != e_num)
                click(fac->btn_abc_num);
            return fac->btn_123_[c - '0'];
        }
        if (fac->m_type == e_num)
            click(fac->btn_num_abc);
        const bool upper = c >= 'A' && c <= 'Z';
        // m_type is read again after the page change, so the case key is clicked only when the
        // page that came up needs it. For 'C' typed from the digits: the letter page, the case key
        // unless m_type is now e_big, then btn_26_[2].
        if ((fac->m_type == e_big) != upper)
            click(fac->btn_abc_case);
        return fac->btn_26_[upper ? c - 'A' : c - 'a'];
    }
    void type(qvbtn2* field, const std::string& keys)
    {
        // Selecting a field empties it, so the keys replace an old text. With no keys the field
        // stays empty, which is how the "no month" case clears the 10 that the case before it
        // typed.
        click(field);
        for (char c : keys) {
            qvbtn2* k = key_for(c);
            ASSERT_EQ(k->txt(), std::string(1, c)) << "the key types its label";
            click(k);
        }
    }
    void enter(const char* f, const char* m, const char* s, const char* y, const char* mo, const char* d,
               const char* n)
    {
        type(fac->btn_factory, f);
        type(fac->btn_mac, m);
        type(fac->btn_small, s);
        type(fac->btn_year, y);
        type(fac->btn_month, mo);
        type(fac->btn_day, d);
        type(fac->btn_num, n);
    }
    std::string code() const { return fac->txt_utf8->txt(); }
    bool exists(const char* sys_path) const
    {
        struct stat st;
        // True for a folder as well, which is why AFailedWriteIsReported asks only about
        // k_id_file.
        return stat(qv_path(sys_path).c_str(), &st) == 0;
    }

    win_factory* fac = nullptr;
};

}  // namespace

TEST_F(IdentityWindow, TheDeviceCodeAndTheTwoRecords)
{
    EXPECT_EQ(fac->m_val_type, e_null);
    EXPECT_EQ(fac->btn_num_abc->get_state(), QV_STATE_DISABLE);
    enter("AB", "C1", "xy", "2026", "10", "31", "7");
    click(fac->btn_yes);
    // AB, C1 and xy come first, then one character each for year, month and day, with letters
    // going on from A = 10: Q is 26 for 2026, A is 10, V is 31. The number follows in three
    // digits.
    EXPECT_EQ(code(), "ABC1xyQAV007");
    EXPECT_EQ(fac->btn_year->txt(), "") << "the fields empty for the next entry";
    // The year counts from 2000: 26 + 10 x 128 + 31 x 2048 = 26 + 1280 + 63488 = 64794.
    EXPECT_EQ(fac->m_id.year + fac->m_id.month * 128 + fac->m_id.day * 2048, 64794);
    EXPECT_TRUE(popups().empty());
    click(fac->btn_save);
    EXPECT_EQ(qv_test::read_file(k_type_file), "ABC1xy");
    // 64794 is 0xFD1A, written low byte first. The length 4 must be given because the last byte is
    // 0; without it the string would end after three bytes.
    EXPECT_EQ(qv_test::read_file(k_id_file), std::string("\x1A\xFD\x07\x00", 4))
        << "64,794 little-endian, 7, 0";
    EXPECT_EQ(app->get_cur_win_inf()->name, "win_main");
}

TEST_F(IdentityWindow, NumberFieldsHoldTheirRange)
{
    const struct {
        qvbtn2* field;
        const char* keys;
        const char* shown;
    } cases[] = {
        {fac->btn_month, "13", "12"},     {fac->btn_day, "40", "31"},   {fac->btn_num, "300", "255"},
        {fac->btn_year, "12345", "9999"}, {fac->btn_month, "09", "09"}, {fac->btn_num, "25", "25"},
    };
    // Too large a value becomes the field's upper limit instead of losing its last digit: 13 turns
    // into 12, not 1. A leading zero stays, as in 09.
    for (const auto& c : cases) {
        type(c.field, c.keys);
        EXPECT_EQ(c.field->txt(), c.shown) << c.field->name() << " " << c.keys;
        EXPECT_EQ(fac->btn_num_abc->get_state(), QV_STATE_DISABLE) << "digits only";
    }
}

TEST_F(IdentityWindow, TypeFieldsTakeTwoCharacters)
{
    type(fac->btn_factory, "ABC");
    EXPECT_EQ(fac->btn_factory->txt(), "AB") << "the third is ignored";
    click(fac->btn_abc_delete);
    // key_for() may click the page and case keys before D itself is clicked; those clicks must
    // leave btn_factory selected and its A in place.
    click(key_for('D'));
    EXPECT_EQ(fac->btn_factory->txt(), "AD");
    EXPECT_EQ(fac->btn_num_abc->get_state(), QV_STATE_DEFAULT) << "letters and digits";
    type(fac->btn_small, "7q");
    EXPECT_EQ(fac->btn_small->txt(), "7q");
    EXPECT_EQ(fac->btn_factory->txt(), "AD") << "another field leaves the first one";
}

TEST_F(IdentityWindow, WrongLengthsAreRefusedAtConfirm)
{
    const std::string refusal =
        std::string("text 1 ") + "factory length = 2 ?\nmac = 2, small = 2 ?\nyear length = 4 ?";
    const struct {
        const char* what;
        const char *f, *y, *mo;
    } cases[] = {
        {"factory of one", "A", "2026", "10"},
        {"year of three", "AB", "202", "10"},
        {"no month", "AB", "2026", ""},
    };
    for (const auto& c : cases) {
        clear_popups();
        enter(c.f, "C1", "xy", c.y, c.mo, "31", "7");
        click(fac->btn_yes);
        EXPECT_EQ(popups(), texts{refusal}) << c.what;
        EXPECT_EQ(code(), "") << c.what;
        EXPECT_EQ(fac->btn_num->txt(), "7") << c.what << ": the fields keep their texts";
    }
}

// Month and day both 0 is the record's "no date": the code shows, but the
// production record is refused, the panel says so and stays here. One of
// them 0, or a year before 2000, is no production date at all.
TEST_F(IdentityWindow, DatesThatAreNoProductionDate)
{
    enter("AB", "C1", "xy", "2026", "0", "0", "7");
    click(fac->btn_yes);
    EXPECT_EQ(code(), "ABC1xyQ00007");
    click(fac->btn_save);
    EXPECT_FALSE(exists(k_id_file));
    EXPECT_EQ(popups(), texts{"pop 5 62861"});
    EXPECT_EQ(app->get_cur_win_inf()->name, "win_factory");

    // These dates are refused already at btn_yes, with another popup and no code, while 0 and 0
    // above pass btn_yes and fail at btn_save.
    const struct {
        const char *y, *mo, *d;
    } cases[] = {{"2026", "0", "5"}, {"2026", "5", "0"}, {"1999", "5", "5"}};
    for (const auto& c : cases) {
        clear_popups();
        enter("AB", "C1", "xy", c.y, c.mo, c.d, "7");
        click(fac->btn_yes);
        EXPECT_EQ(popups(), texts{"pop 5 62860"}) << c.y << "/" << c.mo << "/" << c.d;
        EXPECT_EQ(code(), "");
    }
}

TEST_F(IdentityWindow, ASelectedFieldDiscardsTheConfirmation)
{
    enter("AB", "C1", "xy", "2026", "10", "31", "7");
    click(fac->btn_yes);
    ASSERT_EQ(code(), "ABC1xyQAV007");
    click(fac->btn_day);
    EXPECT_EQ(code(), "");
    click(fac->btn_save);
    EXPECT_FALSE(exists(k_type_file));
    EXPECT_FALSE(exists(k_id_file));
    EXPECT_EQ(app->get_cur_win_inf()->name, "win_factory");
}

// A type record that cannot be written stops the save before the
// production record, so that the window comes again at the next start.
TEST_F(IdentityWindow, AFailedWriteIsReported)
{
    qv_test::make_dirs(k_type_file);  // a folder where the file goes
    enter("AB", "C1", "xy", "2026", "10", "31", "7");
    click(fac->btn_yes);
    click(fac->btn_save);
    EXPECT_EQ(popups(), texts{"pop 5 62861"});
    EXPECT_FALSE(exists(k_id_file));
    EXPECT_EQ(app->get_cur_win_inf()->name, "win_factory");
}
