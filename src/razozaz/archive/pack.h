// The packing stage: packs the newest list into the configured archive.
#pragma once

// Packs the newest list with the chosen archiver and adds its comment.
void ArchiveNewNodeList();
