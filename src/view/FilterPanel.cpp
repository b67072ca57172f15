/*
 * Keeps the process-wide filter panel in a slot that falls back to the do-nothing panel.
 */
#include "view/FilterPanel.h"

#include "view/ServiceSlot.h"

namespace {
CNullFilterPanel nullPanel;
ServiceSlot<IFilterPanel> panelSlot(nullPanel);
}  // namespace

IFilterPanel& FilterPanel() { return panelSlot.Get(); }

IFilterPanel* SetFilterPanel(IFilterPanel* panel) { return panelSlot.Set(panel); }
