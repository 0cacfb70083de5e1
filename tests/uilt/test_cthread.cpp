// The thread wrapper's run state between an owner and a polling body.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>

#include "tests/common/test_root.h"
#include "uilt/CThread.h"

namespace
{

std::atomic<bool> s_go{false};
std::atomic<CThread*> s_self{nullptr};
std::atomic<int> s_steps{0};
std::atomic<bool> s_returned{false};

void* gated_body(void*)
{
    while (!s_go.load())
        usleep(100);
    return nullptr;
}

// A body in the owner/body protocol: find its object, work in steps, stop
// at state_exit, report state_exit_ok last.
void* stepping_body(void*)
{
    CThread* self = nullptr;
    if (!qv_test::eventually([&self] { return (self = s_self.load()) != nullptr; }))
        return nullptr;
    self->set_state(state_do);
    while (self->get_state() != state_exit) {
        s_steps++;
        usleep(1000);
    }
    self->set_state(state_exit_ok);
    s_returned = true;
    return nullptr;
}

}  // namespace

TEST(CThread, NewObjectReadsStateDoBeforeItsBodyRuns)
{
    s_go = false;
    CThread* t = new CThread(gated_body, nullptr);
    EXPECT_TRUE(t->started());
    EXPECT_EQ(t->get_state(), state_do);
    EXPECT_EQ(t->m_p_thr, t);
    s_go = true;
    t->exit();
    t->exit();  // a second join has nothing to wait for
    delete t;
}

TEST(CThread, OwnerAsksToStopAndSeesFinished)
{
    s_steps = 0;
    s_self = nullptr;
    s_returned = false;
    CThread* t = new CThread(stepping_body, nullptr);
    s_self = t;
    EXPECT_TRUE(qv_test::eventually([] { return s_steps.load() >= 3; })) << "the body works";
    EXPECT_EQ(t->get_state(), state_do);
    t->set_state(state_exit);
    EXPECT_TRUE(qv_test::eventually([t] { return t->get_state() == state_exit_ok; })) << "the body saw it";
    t->exit();
    EXPECT_TRUE(s_returned.load()) << "exit waits for the body to end";
    delete t;
    s_self = nullptr;
}

TEST(CThread, DeletingTheObjectDoesNotStopTheThread)
{
    s_go = false;
    CThread* t = new CThread(gated_body, nullptr);
    pthread_t id = t->m_Id;
    delete t;
    EXPECT_EQ(pthread_tryjoin_np(id, nullptr), EBUSY);  // still running
    s_go = true;
    EXPECT_EQ(pthread_join(id, nullptr), 0);
}
