#pragma once

// The native Linux scan: every section of run_order() on one machine, printing a line per
// launcher and per game, answering the report's JSON text.

#include <atomic>
#include <string>

#include "core/json.h"
#include "scan/launcher.h"
#include "scan/machine.h"
#include "scan/report.h"

namespace stowly::scan {

// Runs the sections in `order` (run_order() by default) and answers the report. Stops early,
// answering nothing, once `cancel` is set.
Json scan_machine(const Machine& machine, const LineSink& on_line, const std::atomic<bool>* cancel = nullptr,
                  const std::vector<Section>& order = run_order());

// The machine's drives: one entry per storage mount, {drive, label, total, free[, removable]}.
std::vector<Json> drive_entries(const Machine& machine);

}  // namespace stowly::scan
