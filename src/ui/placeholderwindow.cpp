// SPDX-License-Identifier: MIT
// Placeholder until the main window lands.
