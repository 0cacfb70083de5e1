// The machine and embroidery parameter blocks, the block selector and the
// saved and editing copies of every block.
//
// A block is sent to the board byte for byte: natural alignment, padding kept
// as it lies, little-endian. The static_asserts pin the wire layout.
//
// Threads: the saved copies are filled by the start-up thread that creates
// the application, before the board link starts; afterwards the main-loop
// thread alone reads and writes both copies.
#pragma once

#include <cstddef>
#include <cstdint>

#include "machine/qv_devparam.h"
#include "machine/qv_embinfo.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the blocks are sent as they lie in memory");

// ---- machine block, board block 2/0 ------------------------------------------------------------

typedef struct _MAC_PARAM {
    uint16_t maxspeed;          // 最高限速
    uint16_t breakline;         // 面线断线检测
    uint16_t lockmode;          // 锁头方式
    uint16_t cutmode;           // 剪线方式
    uint16_t cutkaidaomode;     // 剪线开刀方式
    uint16_t cutelectric;       // 剪线电机电流
    uint16_t hokelectric;       // 勾线电机电流
    uint16_t colorelectric;     // 换色电机电流
    uint16_t safemode;          // 光栅模式
    uint16_t xylimittype;       // XY限位方式
    uint16_t xylimitaddr;       // XY限位位置
    uint16_t xypulserate;       // XY脉冲倍率
    uint16_t machinetype;       // 机器使用类型
    uint16_t xymotormode;       // XY电机模式: X/Y register sets 100 + v, 200 + v
    uint16_t mmotormode;        // 主轴电机模式: main register set 300 + v
    uint16_t motorshakemode;    // 电机调试模式
    uint16_t mainratio;         // 主传动比
    uint16_t lockstep;          // 锁头步长
    uint16_t trimstartangle;    // 剪线起始角度
    uint16_t cutclosedelay;     // 剪线闭合延时
    uint16_t cutstoppluse;      // 剪线停止脉冲
    uint16_t cutmainaxisdelay;  // 剪线主轴延时
    uint16_t hookstartAngle;    // 勾线起始角度
    uint16_t hookrunangle;      // 勾线运行角度
    uint16_t hokstoppluse;      // 勾线停止脉冲
    int16_t diaokongoffset;     // 雕孔位置偏移, -300..300
    uint16_t footfunction;      // 独立压脚功能
    uint16_t colorpulmul;       // 换色脉冲倍率
    uint16_t cutelecpul;        // 剪线电机脉冲
    uint16_t hookbackpul;       // 勾线回退脉冲
    uint16_t cutdaoweipluse;    // 独立压脚类型: never loaded or saved
    uint16_t changecolor;       // 换色针杆顺序
    uint16_t minspeed;          // 最低限速
} Mac_Param;

static_assert(sizeof(_MAC_PARAM) == 66, "machine block size");
static_assert(offsetof(_MAC_PARAM, xymotormode) == 26, "machine block layout");
static_assert(offsetof(_MAC_PARAM, diaokongoffset) == 50, "machine block layout");
static_assert(offsetof(_MAC_PARAM, cutdaoweipluse) == 60, "machine block layout");
static_assert(offsetof(_MAC_PARAM, minspeed) == 64, "machine block layout");

// ---- embroidery block, board block 2/1 ---------------------------------------------------------

constexpr int EMB_NEEDLE_COLORS = 128;

typedef struct _EMB_PARAM {
    uint16_t jumptrimstNum;                    // 跳针剪线针数
    uint16_t toptrimlen;                       // 面线剪线长度
    uint16_t topTBdetect;                      // 面线断线检测
    uint16_t bottonTBdetect;                   // 底线断线检测
    uint16_t uplinelockangle;                  // 线夹锁线角度
    uint16_t jumplocktimes;                    // 剪线锁针次数
    uint16_t jumplocklen;                      // 剪线锁针长度
    uint16_t breakback;                        // 断线自动回退
    uint16_t autosetstart;                     // 自动设置起点
    uint16_t autobackstart;                    // 自动返回起点
    uint16_t backstnum;                        // 拉杆连续倒针
    uint16_t longembtype;                      // 大步刺绣方式
    uint16_t jumpsteps;                        // 自动跳跃针步
    uint16_t spddownsteps;                     // 自动降速针步
    uint16_t jumpspddown;                      // 连续跳针降速
    uint16_t mainaxisspd;                      // 启动主轴转速
    uint16_t maxlimitspd;                      // 最高限制速度
    uint16_t maxmoveframespd;                  // 最高移框速度
    uint16_t chgcolorspd;                      // 步进换色速度
    uint16_t samecolorauto;                    // 同色自动启动
    uint16_t movestopframe;                    // 越框拉杆停机
    uint16_t stitchnumber;                     // 刺绣机针杆数, needle bars - 1
    uint16_t boringpos;                        // 雕孔刀针位置
    uint16_t repeatemb;                        // 花版循环刺绣
    uint16_t usetrim;                          // 是否使用剪线
    uint16_t breakthreadup;                    // 断线升起落架
    uint16_t framerest;                        // 上电复位绣框
    uint16_t chgspeedstnum;                    // 变速针步数值
    uint16_t brakedelay;                       // 主轴刹车延迟
    uint16_t cutframemove;                     // 剪线后动绣框
    uint16_t hookmotorspeed;                   // 勾线电机速度
    uint16_t breakbeep;                        // 断线声音间隔
    uint16_t autobackoffset;                   // 自动返回偏移
    uint16_t allpatchnumber;                   // 全头补绣针数
    uint16_t patchmethod;                      // 机头补绣方式
    uint16_t slowneedle;                       // 启动慢动针数
    uint16_t ifthickmaterial;                  // 是否刺绣厚料
    uint16_t stoplockaxes;                     // 是否停止锁轴
    uint16_t lightstitchtype;                  // 定位红光模式
    uint16_t startgobackstop;                  // 启动回停机点
    uint16_t completebeep;                     // 完成声音提示
    uint16_t satincomplevel;                   // 挨针补偿设置
    uint16_t unitconvertmode;                  // 毫米英寸转换
    uint16_t framenneedlemode;                 // 走框使用针杆
    uint16_t array[212];                       // reserved, zero
    uint16_t reserve;                          // reserved, zero
    uint16_t change_color[EMB_NEEDLE_COLORS];  // 针杆颜色: palette index of needle bar i + 1
} Emb_Param;

static_assert(sizeof(_EMB_PARAM) == 770, "embroidery block size");
static_assert(offsetof(_EMB_PARAM, stitchnumber) == 42, "embroidery block layout");
static_assert(offsetof(_EMB_PARAM, satincomplevel) == 82, "embroidery block layout");
static_assert(offsetof(_EMB_PARAM, framenneedlemode) == 86, "embroidery block layout");
static_assert(offsetof(_EMB_PARAM, array) == 88, "embroidery block layout");
static_assert(offsetof(_EMB_PARAM, reserve) == 512, "embroidery block layout");
static_assert(offsetof(_EMB_PARAM, change_color) == 514, "embroidery block layout");

// ---- block selector ----------------------------------------------------------------------------

enum _PARAM_TYPE {
    PARAM_EMB = 0,
    PARAM_MAC = 1,
    PARAM_EMB_INFO = 2,
    PARAM_FOOT = 3,
    PARAM_GOLD = 4,
    PARAM_CORD = 5,
    PARAM_BEAD = 6,
    PARAM_BEAD_RIGHT = 7,
    PARAM_LASER = 8,
    PARAM_X = 9,
    PARAM_Y = 10,
    PARAM_M = 11,
    PARAM_X_OPEN = 100,
    PARAM_X_CLOSE = 101,
    PARAM_X_TWO_PHASE = 102,
    PARAM_X_SERVO = 103,
    PARAM_X_KZ2 = 104,
    PARAM_Y_OPEN = 200,
    PARAM_Y_CLOSE = 201,
    PARAM_Y_TWO_PHASE = 202,
    PARAM_Y_SERVO = 203,
    PARAM_Y_KZ2 = 204,
    PARAM_M_OPEN = 300,
    PARAM_M_SERVO_LOWER = 301,
    PARAM_M_SERVO = 302,
    PARAM_M_KZ2 = 303,
    PARAM_ALL_FRAME = 400,
    PARAM_ALL_CURVE = 401,
};

static_assert(sizeof(_PARAM_TYPE) == 4, "selector size");

// ---- saved copies (what the board received last) and editing copies ----------------------------

extern _MAC_PARAM g_mac_param;
extern _MAC_PARAM g_ui_mac_param;
extern _EMB_PARAM g_emb_param;
extern _EMB_PARAM g_ui_emb_param;
extern _FOOT_PARAM g_foot_param;
extern _FOOT_PARAM g_ui_foot_param;
extern _MSEQU_PARAM g_msequ_param;
extern _MSEQU_PARAM g_ui_msequ_param;
extern _CORD_PARAM g_cord_param;
extern _CORD_PARAM g_ui_cord_param;
extern _BEAD_PARAM g_bead_param;
extern _BEAD_PARAM g_bead_param_right;
extern _BEAD_PARAM g_ui_bead_param;
extern _BEAD_PARAM g_ui_bead_param_right;
extern _LASER_PARAM g_laser_param;
extern _LASER_PARAM g_ui_laser_param;
extern _MOTOR_PARAM g_x_cloop_param;
extern _MOTOR_PARAM g_y_cloop_param;
extern _MOTOR_PARAM g_main_motor_param;
extern _MOTOR_PARAM g_ui_x_cloop_param;
extern _MOTOR_PARAM g_ui_y_cloop_param;
extern _MOTOR_PARAM g_ui_main_motor_param;
extern _EMB_FRAME g_frame_param[FRAME_TYPE_COUNT];
extern _EMB_FRAME g_ui_emb_frame;
extern _EMB_FRAME g_ui_emb_frame_bak;
extern _CURVE_PARAM g_curve_param[CURVE_KIND_COUNT];
extern _CURVE_PARAM g_ui_curve_param[CURVE_KIND_COUNT];
