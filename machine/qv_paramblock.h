// Defaults, range checks, loading and saving of every parameter block, and
// the start-up load of all of them.
//
// A get loads its block from the file; for the embroidery, machine,
// presser-foot and laser blocks it then replaces every value outside the
// catalogue's range and, when it replaced one, writes the corrected block
// back at once. A set applies the same checks and saves; it returns true
// when the file was written. The other blocks are moved unchecked.
//
// Threads: the start-up thread that creates the application
// (powerup_init_param), then the main-loop thread.
#pragma once

#include "machine/qv_embparam.h"

// ---- embroidery and machine blocks: factory defaults ------------------------------------------
void InitEmbParam(_EMB_PARAM* p);
void InitMacParam(_MAC_PARAM* p);

// ---- checked blocks ----------------------------------------------------------------------------
void GetEmbParam(_EMB_PARAM* p);
bool SetEmbParam(_EMB_PARAM* p);
void GetMacParam(_MAC_PARAM* p);
bool SetMacParam(_MAC_PARAM* p);
void GetFootParam(_FOOT_PARAM* p);
bool SetFootParam(_FOOT_PARAM* p);
// a bad value becomes its default on get, and is clamped into range on set
void GetLaserParam(_LASER_PARAM* p);
bool SetLaserParam(_LASER_PARAM* p);

// The range checks of a set, on a block in memory only (no file is
// touched): a window clamps its editing copy with them before it downloads
// and stores it, so board, file and copies agree. PARAM_EMB, PARAM_MAC,
// PARAM_FOOT (its get's checks: SetFootParam itself saves unchecked) and
// PARAM_LASER; any other selector changes nothing. The number of values
// replaced.
int CheckParamBlock(_PARAM_TYPE type, void* block);

// ---- unchecked blocks --------------------------------------------------------------------------
void GetMsequParam(_MSEQU_PARAM* p);
bool SetMsequParam(_MSEQU_PARAM* p);
void GetBeadParam(_BEAD_PARAM* p);
bool SetBeadParam(_BEAD_PARAM* p);
void GetBeadParamRight(_BEAD_PARAM* p);
void GetCordParam(_CORD_PARAM* p);
bool SetCordParam(_CORD_PARAM* p);
// type is the register set: PARAM_X_OPEN + xymotormode, PARAM_Y_OPEN +
// xymotormode, PARAM_M_OPEN + mmotormode; a selector of another motor does
// nothing (false)
void GetXMotorParam(_PARAM_TYPE type, _MOTOR_PARAM* p);
bool SetXMotorParam(_PARAM_TYPE type, _MOTOR_PARAM* p);
void GetYMotorParam(_PARAM_TYPE type, _MOTOR_PARAM* p);
bool SetYMotorParam(_PARAM_TYPE type, _MOTOR_PARAM* p);
void GetMainMotorParam(_PARAM_TYPE type, _MOTOR_PARAM* p);
bool SetMainMotorParam(_PARAM_TYPE type, _MOTOR_PARAM* p);
// the 24 hoop records (hoop saves go through Flash_WriteParam(PARAM_ALL_FRAME))
void GetAllFrameParam(_EMB_FRAME* frames);
// the three curve records into g_curve_param (saves: PARAM_ALL_CURVE)
void GetAllCurveParam();

// Loads every block's saved copy at start-up, in this order: the machine
// state, the design record, embroidery, machine, presser foot, sequins,
// left and right beads, cord, laser, the X, Y and main motor register sets
// chosen by the machine block, the hoops and the curves.
void powerup_init_param();
