#pragma once

// Prints the kernel probe's lines for the composition kernels.
void ProbeComposeKernels();
