// The special-device, motor, hoop and frame-curve parameter blocks.
//
// Same wire rules as the machine block: natural alignment, padding kept,
// little-endian. Plain data; the globals live in qv_embparam.h.
//
// Threads: types only; the globals' rules are in qv_embparam.h.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- presser foot, board block 2/7 -------------------------------------------------------------

typedef struct _FOOT_PARAM {
    uint8_t updownsize;    // 压脚下降尺寸
    uint8_t worksize;      // 压脚工作行程
    int16_t footmodulus;   // 压脚下降系数
    uint16_t udrate;       // 压脚传动比例
    uint16_t invalidsize;  // 压脚无效行程
    uint16_t limitreturn;  // 压脚限位回调
} Foot_Param;

static_assert(sizeof(_FOOT_PARAM) == 10, "foot block size");
static_assert(offsetof(_FOOT_PARAM, footmodulus) == 2, "foot block layout");
static_assert(offsetof(_FOOT_PARAM, limitreturn) == 8, "foot block layout");

// ---- sequins, board block 2/6 ------------------------------------------------------------------

typedef struct _MSEQU_PARAM {
    uint8_t sequintype;                                                              // 起落架类型
    uint8_t sequinsmaxspd;                                                           // 金片刺绣限速
    uint8_t piecespd;                                                                // 金片升降速度
    uint8_t cutmode;                                                                 // 金片切片模式
    uint8_t leftrate;                                                                // 左金片的倍率
    uint8_t rightrate;                                                               // 右金片的倍率
    uint8_t leftmode;                                                                // 左金片的方式
    uint8_t leftsizeA, leftsizeB, leftsizeC, leftsizeD, leftsizeE, leftsizeF;        // LA .. LF
    uint8_t leftsizeG, leftsizeH, leftsizeI, leftsizeJ, leftsizeK, leftsizeL;        // LG .. LL
    uint8_t rightmode;                                                               // 右金片的方式
    uint8_t rightsizeA, rightsizeB, rightsizeC, rightsizeD, rightsizeE, rightsizeF;  // RA .. RF
    uint8_t rightsizeG, rightsizeH, rightsizeI, rightsizeJ, rightsizeK, rightsizeL;  // RG .. RL
    uint8_t sequin_2mm, sequin_3mm, sequin_4mm, sequin_5mm;                          // 金片大小2mm .. 5mm
    uint8_t sequin_6mm, sequin_7mm, sequin_8mm, sequin_9mm;                          // 金片大小6mm .. 9mm
    uint8_t array1[24];                                                              // reserved, zero
} MSequ_Param;

static_assert(sizeof(_MSEQU_PARAM) == 64, "sequin block size");
static_assert(offsetof(_MSEQU_PARAM, leftsizeA) == 7, "sequin block layout");
static_assert(offsetof(_MSEQU_PARAM, rightmode) == 19, "sequin block layout");
static_assert(offsetof(_MSEQU_PARAM, rightsizeL) == 31, "sequin block layout");
static_assert(offsetof(_MSEQU_PARAM, sequin_2mm) == 32, "sequin block layout");
static_assert(offsetof(_MSEQU_PARAM, array1) == 40, "sequin block layout");

// ---- beads, board block 2/11 (left head and right head) ----------------------------------------

typedef struct _BEAD_PARAM {
    uint8_t useneedle;                           // 珠子使用针杆 (no caption on the right head)
    uint8_t risetime;                            // 珠子升降时间
    uint8_t limitspeed;                          // 珠子刺绣限速
    uint8_t getAset, getBset, getCset;           // A/B/C珠接珠设置
    uint8_t giveAset, giveBset, giveCset;        // A/B/C珠出珠设置
    uint8_t downAnum, downBnum, downCnum;        // A/B/C珠下珠颗数
    uint8_t downAspeed, downBspeed, downCspeed;  // A/B/C珠下珠速度
    uint8_t sendAangle, sendBangle, sendCangle;  // A/B/C珠发送角度
    uint8_t sendAtime, sendBtime, sendCtime;     // A/B/C珠发送时间
    uint8_t backAangle, backBangle, backCangle;  // A/B/C珠回退角度
    uint8_t cuttime;                             // 珠片切刀时间
} Bead_Param;

static_assert(sizeof(_BEAD_PARAM) == 25, "bead block size");
static_assert(offsetof(_BEAD_PARAM, sendAangle) == 15, "bead block layout");
static_assert(offsetof(_BEAD_PARAM, cuttime) == 24, "bead block layout");

// ---- cord, board block 2/4 ---------------------------------------------------------------------

typedef struct _CORD_PARAM {
    uint8_t needlepos;    // 绳绣绣针位置
    uint8_t emblimitspd;  // 绳绣刺绣限速
    uint8_t shelftype;    // 绳绣架子类型
    uint8_t riseway;      // 绳绣升降方式
    uint8_t ampadjust;    // 绳绣摆幅调整
    uint8_t elasadjust;   // 绳绣松紧调整
    uint8_t risespeed;    // 绳绣升降速度
    uint8_t looprate;     // 绳绣打环倍率
} Cord_Param;

static_assert(sizeof(_CORD_PARAM) == 8, "cord block size");

// ---- laser, board block 2/14 -------------------------------------------------------------------

typedef struct _LASER_PARAM {
    uint16_t laserneedle;     // 激光使用针杆
    int16_t laserxoff;        // 激光X向偏移, -9999..9999
    int16_t laseryoff;        // 激光Y向偏移
    uint16_t lasermode;       // 激光调光模式
    uint16_t laserpwmmode;    // 激光pwm模式
    uint16_t laserfrequency;  // 激光管的频率
    uint16_t lasertype;       // 激光管的类型
    uint16_t minspeed;        // 激光最小速度
    uint16_t maxspeed;        // 激光最大速度
    uint16_t minlight;        // 激光最小光强
    uint16_t maxlight;        // 激光最大光强
    uint16_t array[4];        // reserved, zero
} Laser_Param;

static_assert(sizeof(_LASER_PARAM) == 30, "laser block size");
static_assert(offsetof(_LASER_PARAM, laserxoff) == 2, "laser block layout");
static_assert(offsetof(_LASER_PARAM, maxlight) == 20, "laser block layout");
static_assert(offsetof(_LASER_PARAM, array) == 22, "laser block layout");

// ---- motor register sets, board blocks 2/8 (X), 2/9 (Y), 2/10 (main) ---------------------------

// open loop (100, 200) and two-phase (102, 202)
typedef struct {
    uint16_t m_PB_subdivision;
    uint16_t m_PB_current;
    uint16_t m_PB_coefficient;
} OLoop_Motor;

// closed loop (101, 201)
typedef struct {
    int16_t m_PA_000;
    int16_t m_PA_003;
    int16_t m_PA_005;
    int16_t m_PA_006;
    int16_t m_PA_008;
    int16_t m_PA_015;
    int16_t m_PA_019;
    int16_t m_PA_021;
    int16_t m_PA_027;
    int16_t m_PA_001;
    int16_t m_PA_array[2];  // not stored
} CLoop_Motor;

// declared, no selector loads it
typedef struct {
    int16_t m_qep_dir;
    int16_t m_qep_line;
    int16_t m_PA_004;
    int16_t m_PA_005;
    int16_t m_PA_006;
    int16_t m_PA_009;
    int16_t m_PA_011;
    int16_t m_PA_014;
    int16_t m_PA_015;
    int16_t m_PA_019;
    int16_t m_PA_053;
    int16_t m_PA_093;
    int16_t m_PA_097;
    int16_t m_PA_001;
} Servo_Motor_Pt;

// main motor, low-voltage servo (301)
typedef struct {
    int16_t m_qep_dir;
    int16_t m_qep_line;
    int16_t m_PA_001;
    int16_t m_PA_005;
    int16_t m_PA_006;
    int16_t m_PA_009;
    int16_t m_PA_011;
    int16_t m_PA_014;
    int16_t m_PA_015;
    int16_t m_P2_006;
    int16_t m_P2_007;
    int16_t m_P2_008;
    int16_t m_P2_009;
    int16_t m_P2_010;
    int16_t m_P2_011;
    int16_t m_P2_026;
    int16_t m_PA_093;
    int16_t m_PA_095;
    int16_t m_PA_096;
    int16_t m_PA_097;
    int16_t m_PA_008;
    int16_t m_P2_001;
    int16_t m_P2_002;
    int16_t m_P2_020;
    int16_t m_PA_018;
    int16_t m_PA_019;
} Servo_Motor_Low;

// declared, no selector loads it
typedef struct {
} Servo_Motor_Dwx;

// first servo family: main (302), X (103), Y (203)
typedef struct {
    int16_t m_P0_01;
    int16_t m_P1_00;
    int16_t m_P1_01;
    int16_t m_P1_02;
    int16_t m_P2_03;
    int16_t m_P0_05;
    int16_t m_P5_10;
} Servo_Motor_Kz;
typedef Servo_Motor_Kz Servo_Motor_Kz_X;
typedef Servo_Motor_Kz Servo_Motor_Kz_Y;

// second servo family: main (303), X (104), Y (204)
typedef struct {
    int16_t m_Pn_001;
    int16_t m_Pn_100;
    int16_t m_Pn_101;
    int16_t m_Pn_102;
    int16_t m_Pn_20E;
    int16_t m_Pn_000;
    int16_t m_Pn_500;
    int16_t m_Pn_401;
} Servo_Motor_Kz2_M;
typedef Servo_Motor_Kz2_M Servo_Motor_Kz2_X;
typedef Servo_Motor_Kz2_M Servo_Motor_Kz2_Y;

// main motor, open (300)
typedef struct {
    uint16_t m_PB_m_mode;
    uint16_t m_PB_m_dir;
    uint16_t m_PB_m_low_current;
    uint16_t m_PB_m_high_current;
    uint16_t m_qep_dir;
    uint16_t m_qep_line;
} Main_Motor_Param;

typedef union {
    OLoop_Motor open_param;
    CLoop_Motor cloop_param;
    Servo_Motor_Pt servo_param_pt;
    Servo_Motor_Low servo_param_low;
    Servo_Motor_Dwx servo_param_dwx;
    Servo_Motor_Kz servo_param_kz;
    Servo_Motor_Kz2_M servo_param_kz2_m;
    Servo_Motor_Kz_X servo_param_kz_x;
    Servo_Motor_Kz2_X servo_param_kz2_x;
    Servo_Motor_Kz_Y servo_param_kz_y;
    Servo_Motor_Kz2_Y servo_param_kz2_y;
    Main_Motor_Param main_motor_param;
} Motor_Regs;

typedef struct _MOTOR_PARAM {
    Motor_Regs motor_regs;
} Motor_Param;

static_assert(sizeof(OLoop_Motor) == 6, "register set size");
static_assert(sizeof(CLoop_Motor) == 24, "register set size");
static_assert(sizeof(Servo_Motor_Pt) == 28, "register set size");
static_assert(sizeof(Servo_Motor_Low) == 52, "register set size");
static_assert(sizeof(Servo_Motor_Kz) == 14, "register set size");
static_assert(sizeof(Servo_Motor_Kz2_M) == 16, "register set size");
static_assert(sizeof(Main_Motor_Param) == 12, "register set size");
static_assert(offsetof(Servo_Motor_Low, m_PA_019) == 50, "register set layout");
static_assert(offsetof(Servo_Motor_Kz2_M, m_Pn_401) == 14, "register set layout");
static_assert(sizeof(_MOTOR_PARAM) == 52, "motor block size");

// ---- hoops, board block 2/2 (one record) -------------------------------------------------------

enum _FRAME_TYPE {
    PARAM_FRAME_CAP1 = 0,
    PARAM_FRAME_CAP2,
    PARAM_FRAME_A,
    PARAM_FRAME_B,
    PARAM_FRAME_C,
    PARAM_FRAME_D,
    PARAM_FRAME_E,
    PARAM_FRAME_F,
    PARAM_FRAME_G,
    PARAM_FRAME_H,
    PARAM_FRAME_I,
    PARAM_FRAME_J,
    PARAM_FRAME_K,
    PARAM_FRAME_L,
    PARAM_FRAME_M,
    PARAM_FRAME_N,
    PARAM_FRAME_O,
    PARAM_FRAME_P,
    PARAM_FRAME_Q,
    PARAM_FRAME_R,
    PARAM_FRAME_S,
    PARAM_FRAME_T,
    PARAM_FRAME_U,
    PARAM_FRAME_OTHER,
};

constexpr int FRAME_TYPE_COUNT = 24;
static_assert(PARAM_FRAME_L == 13 && PARAM_FRAME_OTHER == FRAME_TYPE_COUNT - 1, "hoop index");

typedef struct _EMB_FRAME {
    int16_t x_center;
    int16_t y_center;
    int16_t x_size;
    int16_t y_size;
    uint16_t rangle;     // corner radius; half the size for a round hoop
    uint16_t maxspeed;   // highest main-shaft speed with this hoop
    uint16_t frametype;  // hoop kind code
    uint16_t array[13];  // reserved, zero
} Emb_Frame;

static_assert(sizeof(_EMB_FRAME) == 40, "hoop record size");
static_assert(offsetof(_EMB_FRAME, rangle) == 8, "hoop record layout");
static_assert(offsetof(_EMB_FRAME, frametype) == 12, "hoop record layout");
static_assert(offsetof(_EMB_FRAME, array) == 14, "hoop record layout");

// ---- frame-motion curves, board block 2/13 (all three) -----------------------------------------

struct _CURVE_REGS {
    uint16_t K1[6];
    uint16_t KS2[6];
    uint16_t K2[6];
    uint16_t M[6];
    uint16_t N[6];
    uint16_t KS1[6];
};

struct _CURVE_PARAM {
    uint16_t xframectrltype;
    uint16_t xframemoveangle;
    uint16_t xdelaytime;
    uint16_t yframectrltype;
    uint16_t yframemoveangle;
    uint16_t ydelaytime;
    uint16_t x2framectrltype;
    uint16_t x2framemoveangle;
    uint16_t x2delaytime;
    uint16_t y2framectrltype;
    uint16_t y2framemoveangle;
    uint16_t y2delaytime;
    _CURVE_REGS curve_regs[3];  // F1, F2, F3
};

// index of g_curve_param: cap, garment, flat frame
constexpr int CURVE_KIND_COUNT = 3;

static_assert(sizeof(_CURVE_REGS) == 72, "curve register set size");
static_assert(offsetof(_CURVE_REGS, KS2) == 12 && offsetof(_CURVE_REGS, KS1) == 60, "curve register layout");
static_assert(sizeof(_CURVE_PARAM) == 240, "curve block size");
static_assert(offsetof(_CURVE_PARAM, y2delaytime) == 22, "curve block layout");
static_assert(offsetof(_CURVE_PARAM, curve_regs) == 24, "curve block layout");
