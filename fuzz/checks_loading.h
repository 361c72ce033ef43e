#pragma once

// The words, counts and initial values both programs read alike.
void check_shared_run_parameters();
