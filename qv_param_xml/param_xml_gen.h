// Default parameter files generated from the built-in tables: one
// generator per file kind. A generated document is XML 1.0, UTF-8, root
// "data", one element per table row in table order, written formatted
// (every element on a line of its own with all its attributes).
//
// Each generator takes the file's system path and returns true when the
// file was written whole; false when the document could not be built or
// written (the file is then left as it was).
//
// Threads: any thread; callers keep one writer per path.
#pragma once

#include <libxml/tree.h>

#include <cstdint>

#include "qv_param_xml/param_defaults.h"

bool GenerateEmbParamXml(const char* path);
bool GenerateMacParamXml(const char* path);
bool GenerateAxisParamXml(const char* path);
bool GenerateBeadParamXml(const char* path);
bool GenerateConfigParamXml(const char* path);
bool GenerateFootParamXml(const char* path);
bool GenerateXParamXml(const char* path);
bool GenerateYParamXml(const char* path);
bool GenerateCordParamXml(const char* path);
bool GenerateLaserParamXml(const char* path);
bool GenerateGoldParamXml(const char* path);
bool GenerateUserParamXml(const char* path);
bool GenerateParamFrameXML(const char* path);
bool GenerateCurveDefaultXml(const char* path);

// One register array: ten attributes "<attrPrefix>_00" .. "_09" on node.
void WriteCurveArray(xmlNode* node, const char* attrPrefix, const uint16_t* data);
// A curve-file axis: children move_curve, start_angle, response_delay.
void WriteAxisNode(xmlNode* parent, const char* tagName, const Curve_Axis_Def& axis);
// A frame-file axis: start_angle, response_delay and the six register arrays.
void WriteAxisWithRegs(xmlNode* parent, const char* tagName, uint16_t start_angle, uint16_t response_delay,
                       const Curve_Regs_Def& regs);
// The "FRAME_BASE" element of one hoop.
void WriteFrameBase(xmlNode* parent, const Frame_Geometry_Def& frame);
