// The text ids of the parameter files' option words.
//
// Threads: any.
#include "qv_win/param_words.h"

namespace
{

struct param_word {
    const char* text;  // as the parameter tables store it
    int id;
};

// clang-format off
const param_word k_words[] = {
    // the embroidery parameters
    {"毫米",   49011},  // 毫米英寸转换
    {"英寸",   49012},
    {"当前针", 49013},  // 走框使用针杆
    {"默认针", 49014},
    // the laser
    {"关闭",   2011},   // 激光使用针杆
    {"左",     49006},
    {"右",     49007},
    {"占空比", 49015},  // 激光调光模式
    {"频率",   49016},
    {"固态",   49017},  // 激光管的类型
    {"玻璃",   49018},
};
// clang-format on

}  // namespace

int param_word_id(const std::string& text)
{
    for (const param_word& w : k_words)
        if (text == w.text)
            return w.id;
    return 0;
}
