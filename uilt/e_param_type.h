// The parameter files by type. Types 0 to 13 are the panel's own files
// (internal family), 14 to 24 the U-disk export targets and 25 to 37 the
// U-disk import sources (U-disk family).
//
// Threads: a type only, any thread.
#pragma once

enum e_param_type : int {
    e_param_emb = 0,
    e_param_mac = 1,
    e_param_foot = 2,
    e_param_msequ = 3,
    e_param_cord = 4,
    e_param_bead = 5,
    e_param_laser = 6,
    e_param_axis = 7,
    e_param_x = 8,
    e_param_y = 9,
    e_param_config = 10,
    e_param_user = 11,
    e_param_curve = 12,
    e_param_frame = 13,
    e_param_udisk_emb = 14,
    e_param_udisk_mac = 15,
    e_param_udisk_foot = 16,
    e_param_udisk_gold = 17,
    e_param_udisk_cord = 18,
    e_param_udisk_bead = 19,
    e_param_udisk_axis = 20,
    e_param_udisk_x = 21,
    e_param_udisk_y = 22,
    e_param_udisk_config = 23,
    e_param_udisk_user = 24,
    e_param_udisk_emb_import = 25,
    e_param_udisk_mac_import = 26,
    e_param_udisk_foot_import = 27,
    e_param_udisk_msequ_import = 28,
    e_param_udisk_cord_import = 29,
    e_param_udisk_bead_import = 30,
    e_param_udisk_axis_import = 31,
    e_param_udisk_curve_import = 32,
    e_param_udisk_frame_import = 33,
    e_param_udisk_x_import = 34,
    e_param_udisk_y_import = 35,
    e_param_udisk_config_import = 36,
    e_param_udisk_user_import = 37,
    e_param_tatol = 38,
};
