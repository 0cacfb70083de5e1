// The built-in parameter tables, one per parameter file kind, each with its
// row count. Row order is the element order of a generated file.
//
// Threads: constant data, readable from any thread.
#pragma once

#include "qv_param_xml/param_meta.h"

extern const ParamMeta g_emb_param_table[];  // param_emb.xml
extern const int g_emb_param_count;
extern const ParamMeta g_mac_param_table[];  // param_mac.xml
extern const int g_mac_param_count;
extern const ParamMeta g_foot_param_table[];  // param_foot.xml
extern const int g_foot_param_count;
extern const ParamMeta g_config_param_table[];  // param_config.xml
extern const int g_config_param_count;
extern const ParamMeta g_user_param_table[];  // param_user.xml (user folder)
extern const int g_user_param_count;
extern const ParamMeta g_sequin_param_table[];  // param_gold.xml
extern const int g_sequin_param_count;
extern const ParamMeta g_bead_param_table[];  // param_bead.xml, left head
extern const int g_bead_param_count;
extern const ParamMeta g_bead_param_right_table[];  // right head's captions; not generated
extern const int g_bead_param_right_count;
extern const ParamMeta g_cord_param_table[];  // param_cord.xml
extern const int g_cord_param_count;
extern const ParamMeta g_laser_param_table[];  // param_laser.xml
extern const int g_laser_param_count;
extern const ParamMeta g_axis_param_table[];  // param_axis.xml
extern const int g_axis_param_count;
extern const ParamMeta g_x_param_table[];  // param_x.xml
extern const int g_x_param_count;
extern const ParamMeta g_y_param_table[];  // param_y.xml
extern const int g_y_param_count;
