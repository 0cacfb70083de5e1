// Screenshot of a window of texts in Chinese, English, Russian and Arabic
// (Arabic right to left, its letters joined), each language switched in on
// its own row, with the resource kit's pictures, picture stacks at every
// level, a frame picture on a canvas and one frame of the busy animation,
// against
// tests/lv_ctl/ref/texts_pictures.png (tolerance and regeneration:
// lv_test::check_screen; regenerate with
//   LV_UPDATE_REFS=1 build/dev/tests/lv_ctl/test_lv_ctl --gtest_filter='TextsAndPictures*'
// and look at the picture before committing it).
#include <fstream>
#include <iterator>
#include <string>

#include "lv_ctl/xcanvas.h"
#include "lv_ctl/xgif.h"
#include "lv_ctl/ximg_mult.h"
#include "lv_ctl/xtxt.h"
#include "tests/common/test_root.h"
#include "tests/lv_ctl/layout_env.h"

using namespace lv_ctl_test;

namespace
{

// Copies files of the resource kit's staged program folder into the test's.
void copy_from_kit(std::initializer_list<const char*> rels)
{
    for (const char* rel : rels) {
        std::ifstream in(std::string(QV_STAGE_PROGRAM "/") + rel, std::ios::binary);
        ASSERT_TRUE(in) << rel;
        qv_test::write_file(std::string(k_dir_app) + rel, std::string((std::istreambuf_iterator<char>(in)),
                                                                      std::istreambuf_iterator<char>()));
    }
}

class TextsAndPictures : public layout_env
{
};

TEST_F(TextsAndPictures, FourLanguagesPicturesStacksAndAnAnimationFrame)
{
    // languages 0 Chinese, 1 English, 2 Russian, 3 Arabic; kit fonts 0 (CJK) and 1
    use_texts({
        {1,
         {"断线，请检查面线", "Thread break: check the upper thread", "Обрыв нити: проверьте верхнюю нить",
          "انقطاع الخيط: افحص الخيط العلوي"},
         {28, 26, 26, 28},
         {0, 1, 1, 1}},
        {2,
         {"刺绣完成", "Embroidery finished", "Вышивка завершена", "اكتمل التطريز"},
         {22, 22, 22, 24},
         {0, 1, 1, 1}},
        {3, {"确定", "OK", "ОК", "موافق"}, {24, 24, 24, 24}, {0, 1, 1, 1}},
    });
    copy_from_kit({"share/png/icon_warning.png", "share/png/icon_info.png", "share/png/icon_ok.png",
                   "share/png/wifi_0.png", "share/png/wifi_1.png", "share/png/wifi_2.png",
                   "share/png/wifi_3.png", "share/bmp/hoop_round.bmp", "resources/gif/busy.gif"});
    std::string body = R"(
  <xtxt name="title" rect="0,20,800,50" txt="Texts and pictures" ttf_id="2" ttf_size="30" up_txt_color="17418D"/>)";
    const char* langs[4] = {"zh", "en", "ru", "ar"};
    for (int i = 0; i < 4; i++) {
        std::string y = std::to_string(100 + i * 150), y2 = std::to_string(150 + i * 150);
        std::string l = langs[i];
        body += R"(
  <xcont  name="row_)" +
                l + R"(" rect="20,)" + y + R"(,760,130" bg_color="FFFFFF" opa="255" radius="10">
    <ximg   name="icon_)" +
                l + R"(" rect="40,)" + std::to_string(110 + i * 150) +
                R"(,0,0" up_share_png="share/png/icon_warning.png"/>
    <xtxt   name="break_)" +
                l + R"(" rect="120,)" + y + R"(,640,60" db_id="1" align="left" up_txt_color="C62828"/>
    <xlab   name="done_)" +
                l + R"(" rect="120,)" + y2 + R"(,420,50" db_id="2" align="left" up_txt_color="333333"/>
    <qvbtn2 name="ok_)" +
                l + R"(" rect="600,)" + y2 + R"(,150,70" up_style_id="0">
      <jimg_up share_png="share/png/icon_ok.png" align="left" ofs_x="8"/>
      <xlab db_id="3" align="right" up_txt_color="17418D"/>
    </qvbtn2>
  </xcont>)";
    }
    for (int lvl = 0; lvl < 4; lvl++) {
        body += R"(
  <ximg_mult name="wifi_)" +
                std::to_string(lvl) + R"(" rect=")" + std::to_string(40 + lvl * 70) +
                R"(,720,60,60" png_tol="4" png_default_id=")" + std::to_string(lvl) +
                R"(" share_png_00="share/png/wifi_0.png" share_png_01="share/png/wifi_1.png"
             share_png_02="share/png/wifi_2.png" share_png_03="share/png/wifi_3.png"/>)";
    }
    body += R"(
  <ximg  name="info" rect="340,718,0,0" up_share_png="share/png/icon_info.png"/>
  <xgif  name="busy" rect="440,700,96,96" path_gif="busy.gif"/>
  <xcont name="hoop_box" rect="580,690,160,160">
    <xcanvas name="hoop" rect="580,690,130,130"/>
  </xcont>
  <xtxt_fast name="fast" rect="40,880,700,30" txt="Stitches 12345 / 67890"/>)";
    write_layout("look.xml",
                 "<xwin name=\"look\" dir_png=\"resources/gif/\" rect=\"0,0,800,1280\" bg_color=\"F1F3F9\" "
                 "opa=\"255\">" +
                     body + "\n</xwin>\n");
    xtxt::s_lang_id = 0;
    rec_win w;
    xwin* root = load_window("look.xml", &w);
    ASSERT_TRUE(root);
    for (int i = 1; i < 4; i++)
        root->ByName(std::string("row_") + langs[i])->update_language((uint8_t)i);
    EXPECT_EQ(static_cast<xtxt*>(root->ByName("break_ru"))->txt(), "Обрыв нити: проверьте верхнюю нить");
    auto* hoop = static_cast<xcanvas*>(root->ByName("hoop"));
    ASSERT_TRUE(hoop->load_frame_img(std::string(k_dir_app) + "share/bmp/hoop_round.bmp", true, false, 0));
    auto* busy = static_cast<xgif*>(root->ByName("busy"));
    ASSERT_TRUE(busy->is_open());
    busy->restart();
    step(250);  // three frames of 80 ms on
    busy->pause();
    lv_test::check_screen(m_disp, QV_LV_CTL_REF_DIR, "texts_pictures");
}

}  // namespace
