// Which data sets are collected, in what order and how often.
#pragma once

// The start-up pass: fills the data sets once, in this process, before the modules read them.
void generate_data_files();

// Forks the collector, which refreshes them from then on.
void yvk_collector_daemon();
