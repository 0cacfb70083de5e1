// The message queue: order, inspection, delivery by the dispatcher to the
// windows of the application's registry and to the application, and
// posting from several threads while the main loop dispatches.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "lv_ctl/xtxt.h"
#include "qv_zpp/qv_app.h"
#include "qv_zpp/qv_msg.h"
#include "qv_zpp/win.h"
#include "tests/common/test_root.h"

namespace
{

// The tests post to one process-wide queue and then call qv_msg_hander() by hand, so each test
// decides when a dispatch pass happens. The fixture clears the queue, points the global app at its
// own qv_app and registers two recording windows under the names win_a and win_b. What arrived is
// read from the windows' got and lv lists, and for the application from xtxt::s_lang_id, which the
// language message changes. Queue contents and s_lang_id outlive a test, so both are reset around
// it.
typedef std::vector<std::pair<uint32_t, uint32_t>> pairs;

// A window that records the messages delivered to it.
class msg_win : public win
{
public:
    void OnMsg(uint32_t p1, uint32_t p2, void*) override
    {
        got.push_back({p1, p2});
        if (repost_once && p1 == 500) {
            // Cleared before posting, so that only the first 500 causes a 501.
            repost_once = false;
            PostMsgToSelf(501, 0, nullptr);
        }
    }
    void OnLvMsg(uint32_t code, uint32_t, void*) override { lv.push_back(code); }
    std::vector<std::pair<uint32_t, uint32_t>> got;
    std::vector<uint32_t> lv;
    bool repost_once = false;
};

class Queue : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qv_msg_clear();
        // A known start value: a delivered language message would replace it with its second
        // parameter, 8 in these tests.
        xtxt::s_lang_id = 0;
        app = &m_app;
        // The order fixes the indexes win_of() takes: 0 is win_a, 1 is win_b.
        for (const char* name : {"win_a", "win_b"}) {
            auto* inf = new xwin_inf();
            inf->name = name;
            inf->p_call = new msg_win();
            m_app.m_v.push_back(inf);
        }
    }
    void TearDown() override
    {
        // Messages left over would hold pointers to this test's windows and application, so they
        // go before the next test starts.
        qv_msg_clear();
        xtxt::s_lang_id = -1;
        app = nullptr;
    }
    // The cast holds because SetUp() registers msg_win objects only.
    msg_win* win_of(int i) { return static_cast<msg_win*>(m_app.m_v[i]->p_call); }
    qv_app m_app;
};

}  // namespace

TEST_F(Queue, PeekFindsTheLastMatchAndDeleteKeepsTheOrder)
{
    // the language message to the application at positions 1, 4 and 6
    const uint32_t lang = MSG_PARAM1_TO_APP_APP_UPDATE_LANGUAGE;
    const uint32_t numbers[] = {500, lang, 501, 502, lang, 503, lang, 504};
    for (uint32_t n : numbers) {
        if (n == lang)
            qv_post_to_app(app, n, 8, nullptr);
        else
            qv_post_to_win(win_of(0), n, 0, nullptr);
    }
    // Positions count from 0, so the match nearest the end is 6, not the first one at 1.
    EXPECT_EQ(qv_peek_msg(to_app, lang), 6);
    EXPECT_EQ(m_app.PeekMsg(to_app, lang), 6);
    EXPECT_EQ(qv_tol_msg(to_app, lang), 3u);
    EXPECT_EQ(qv_peek_msg(to_win, lang), -1) << "the type counts too";
    EXPECT_EQ(qv_peek_msg(to_app, 391), -1);
    qv_del_msg(to_app, lang);
    EXPECT_EQ(m_app.TolMsg(to_app, lang), 0u);
    qv_msg_hander();
    EXPECT_EQ(win_of(0)->got, (pairs{{500, 0}, {501, 0}, {502, 0}, {503, 0}, {504, 0}}));
    EXPECT_EQ(xtxt::s_lang_id, 0) << "the deleted messages never reached the application";
}

TEST_F(Queue, APostDuringDispatchWaitsForTheNextPass)
{
    win_of(1)->repost_once = true;
    qv_post_to_win(win_of(1), 500, 7, nullptr);
    qv_post_to_app(app, MSG_PARAM1_TO_APP_APP_UPDATE_LANGUAGE, 8, nullptr);
    qv_msg_hander();
    EXPECT_EQ(win_of(1)->got, (pairs{{500, 7}}));
    EXPECT_EQ(xtxt::s_lang_id, 8) << "the application's message delivered";
    // The 501 posted while 500 was being handled is still queued after that pass.
    EXPECT_EQ(qv_tol_msg(to_win, 501), 1u);
    qv_msg_hander();
    EXPECT_EQ(win_of(1)->got, (pairs{{500, 7}, {501, 0}}));
}

TEST_F(Queue, MessagesByClassNameAndToWindowsNeverLoaded)
{
    m_app.PostMsgToWin("win_b", 600, 1, nullptr);
    win_of(0)->PostMsgToWin("win_b", 601, 2, nullptr);
    m_app.PostMsgToWin("win_not_loaded", 602, 0, nullptr);
    win_of(0)->PostMsgToWin("win_not_loaded", 603, 0, nullptr);
    // Names are looked up when posting, so the counts are already 0 before a dispatch.
    EXPECT_EQ(qv_tol_msg(to_win, 602) + qv_tol_msg(to_win, 603), 0u) << "never queued";

    msg_win stray;  // a window object the application never loaded
    // A post by pointer is accepted unchecked; the dispatcher then misses the window in the
    // registry, logs it and drops the message.
    qv_post_to_win(&stray, 604, 0, nullptr);
    qv_post_from_lv(&stray, MSG_PARAM1_LV_EVENT_CLICKED, 0, nullptr);
    qv_post_from_lv(win_of(0), MSG_PARAM1_LV_EVENT_PRESSED, 0, nullptr);
    qv_post_to_obj(nullptr, 605, 0, nullptr);
    qv_msg_hander();
    EXPECT_EQ(win_of(1)->got, (pairs{{600, 1}, {601, 2}}));
    EXPECT_EQ(win_of(0)->lv, (std::vector<uint32_t>{MSG_PARAM1_LV_EVENT_PRESSED}));
    EXPECT_TRUE(stray.got.empty());
    EXPECT_TRUE(stray.lv.empty());
    EXPECT_TRUE(qv_test::log_has("qv_msg_hander() to_win p_win_inf=NULL,error"));
    EXPECT_TRUE(qv_test::log_has("qv_msg_hander() from_lv p_win_inf=NULL,error"));
    EXPECT_EQ(qv_tol_msg(to_obj, 605), 0u) << "dropped, not kept";
}

TEST_F(Queue, ThreadsPostWhileTheMainLoopDispatches)
{
    const int threads = 4, each = 2000;
    std::vector<std::thread> producers;
    for (int t = 0; t < threads; t++)
        producers.emplace_back([this, t] {
            // The code names the producer and the second parameter is its serial number; threads 0
            // and 2 feed window 0, threads 1 and 3 window 1.
            for (int i = 0; i < each; i++)
                qv_post_to_win(win_of(t % 2), 700 + t, static_cast<uint32_t>(i), nullptr);
        });
    size_t delivered = 0;
    while (delivered < static_cast<size_t>(threads * each)) {
        qv_msg_hander();
        // The result is not needed; the call makes a queue search run against the posting threads
        // too.
        qv_peek_msg(to_win, 700);
        delivered = win_of(0)->got.size() + win_of(1)->got.size();
    }
    for (std::thread& p : producers)
        p.join();
    // each producer's messages arrive in the order it posted them
    for (int w = 0; w < 2; w++) {
        // Starting at -1 makes 0 the first serial number expected.
        std::vector<int64_t> last(threads, -1);
        for (const auto& m : win_of(w)->got) {
            // A code below 700 wraps to a huge unsigned value, which the assertion stops before it
            // indexes last.
            const uint32_t t = m.first - 700;
            ASSERT_LT(t, static_cast<uint32_t>(threads));
            // Catches gaps and repeats as well as swaps: after 5, a 7 fails because 6 was due.
            EXPECT_EQ(last[t] + 1, static_cast<int64_t>(m.second));
            last[t] = m.second;
        }
    }
}
