// The Latin keyboard's text rules: layouts chosen at opening, the prompt,
// masking, whole-character delete and cancel, over scripted key sequences.
#include <gtest/gtest.h>

#include "qv_pop/kb_latin_text.h"

namespace
{

class KbLatin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kb_latin_text::s_utf8.clear();
        kb_latin_text::s_utf8_old.clear();
        kb_latin_text::b_set_txt = false;
    }
    // Keys by label: "<" delete, "_" space, "#" mask toggle, "^" case,
    // "=" page; anything else types its label.
    void keys(const std::vector<std::string>& seq)
    {
        for (const std::string& k : seq) {
            if (k == "<")
                kb.delete_char();
            else if (k == "_")
                kb.type_space();
            else if (k == "#")
                kb.toggle_mask();
            else if (k == "^")
                kb.toggle_case();
            else if (k == "=")
                kb.toggle_page();
            else
                kb.type_label(k);
        }
    }
    std::string field() const { return kb.field_text(false); }

    kb_latin_text kb;
};

TEST_F(KbLatin, WifiPresetShowsTheNetworkAsAPromptThatTheFirstLetterReplaces)
{
    kb_latin_text::set_txt("wifi :Workshop");
    kb.open_text(false);
    EXPECT_EQ(kb.m_keyboard_type, KEYBOARD_WIFI);
    EXPECT_TRUE(kb.has_toggle());
    EXPECT_EQ(field(), "wifi :Workshop");
    keys({"k"});
    EXPECT_EQ(field(), "k");
    EXPECT_FALSE(kb.b_is_system_kb_prompt);
    keys({"<"});
    EXPECT_EQ(field(), "");
    EXPECT_TRUE(kb.b_is_system_kb_prompt);
    // a delete on the prompt erases it whole
    kb_latin_text::set_txt("wifi :Hall");
    kb.open_text(false);
    keys({"<"});
    EXPECT_EQ(kb_latin_text::get_confirmed_text(), "");
}

TEST_F(KbLatin, LayoutFollowsThePresetAndTheLetteringWindow)
{
    struct {
        bool preset;
        const char* text;
        bool zmk;
        KeyboardType type;
        const char* starts_with;
        bool prompt;
    } cases[] = {
        {true, "wifi :Net", false, KEYBOARD_WIFI, "wifi :Net", true},
        {true, "wifi :Net", true, KEYBOARD_PASSWORD, "wifi :Net", false},
        {true, "HELLO", true, KEYBOARD_NORMAL, "", false},  // the lettering window starts empty
        {true, "12345678", false, KEYBOARD_PASSWORD, "12345678", false},
        {false, "", false, KEYBOARD_PASSWORD, "", true},
    };
    for (const auto& c : cases) {
        kb_latin_text::s_utf8 = "left from before";
        if (c.preset)
            kb_latin_text::set_txt(c.text);
        kb.open_text(c.zmk);
        EXPECT_EQ(kb.m_keyboard_type, c.type) << c.text;
        EXPECT_EQ(kb.field_text(c.zmk), c.starts_with) << c.text;
        EXPECT_EQ(kb.b_is_system_kb_prompt, c.prompt) << c.text;
        EXPECT_EQ(kb.m_type, e_small);
    }
}

TEST_F(KbLatin, MaskedTextShowsOnlyItsLastCharacter)
{
    kb.open_text(false);
    keys({"s", "e", "c", "r", "e", "t"});
    EXPECT_EQ(field(), "secret");
    keys({"#"});
    EXPECT_EQ(field(), "*****t");
    keys({"1"});
    EXPECT_EQ(field(), "******1");
    keys({"#"});
    EXPECT_EQ(field(), "secret1");
    // a preset key with a two-byte character is masked and deleted whole
    kb_latin_text::set_txt("clé");
    kb.open_text(false);
    keys({"#"});
    EXPECT_EQ(field(), "**é");
    keys({"<"});
    EXPECT_EQ(field(), "*l");
    EXPECT_EQ(kb_latin_text::get_confirmed_text(), "cl");
    // the lettering window always sees its text in clear
    EXPECT_EQ(kb.field_text(true), "cl");
}

TEST_F(KbLatin, OnlyOneByteLabelsTypeAndDeleteEmptiesToAPrompt)
{
    kb_latin_text::set_txt("abc");
    kb.open_text(false);
    keys({"<"});
    EXPECT_EQ(field(), "ab");
    EXPECT_FALSE(kb.type_label("é"));
    EXPECT_FALSE(kb.type_label(""));
    keys({"_", "<", "<", "#", "<"});
    EXPECT_EQ(field(), "");
    // emptied in the password layout: a prompt again, shown in clear
    EXPECT_TRUE(kb.b_is_system_kb_prompt);
    EXPECT_TRUE(kb.b_show_password);
    keys({"<"});
    EXPECT_EQ(field(), "");
}

TEST_F(KbLatin, CaseAndPageKeysWalkThePages)
{
    kb.open_text(false);
    keys({"^"});
    EXPECT_EQ(kb.m_type, e_big);
    keys({"^"});
    EXPECT_EQ(kb.m_type, e_small);
    keys({"="});
    EXPECT_EQ(kb.m_type, e_num);
    keys({"^"});  // from the digit page the case key goes to lower case
    EXPECT_EQ(kb.m_type, e_small);
    keys({"=", "="});
    EXPECT_EQ(kb.m_type, e_small);
}

TEST_F(KbLatin, CancelRestoresTheLastTextConfirmedInTheLetteringWindow)
{
    kb.open_text(true);
    keys({"R", "O", "S", "E"});
    kb.confirm(true);
    EXPECT_EQ(kb_latin_text::get_confirmed_text(), "ROSE");
    kb_latin_text::set_txt("");
    kb.open_text(true);
    keys({"T", "U", "L", "I", "P"});
    kb.cancel();
    EXPECT_EQ(kb_latin_text::get_confirmed_text(), "ROSE");
    // OK outside the lettering window leaves the lettering text alone
    kb.open_text(false);
    keys({"x"});
    kb.confirm(false);
    EXPECT_EQ(kb_latin_text::s_utf8_old, "ROSE");
}

}  // namespace
