/*
 * Defines the single shared g_WorkOrder, its transfer flag starting at 0.
 */
#include "network/qv_work_order.h"

_WORK_ORDER g_WorkOrder;
