#pragma once
// The type test of a path and the one entry that has a file read into the record, both by the
// format table.

#include "foundation/stringEngine.h"
#include "metadata/audioRecord.h"
#include "metadata/fileTypes.h"
#include "metadata/formatTable.h"
#include "metadata/readRequest.h"

#include <cstdint>

// The codes of a path by the extended attribute that files copied from a Mac keep.
HFSCodes amdReadHFSCodes(const NMBStringRef& path) noexcept;
// The same of a file open already, without looking its path up again.
HFSCodes amdReadHFSCodesOfFile(FSIORefNum fork) noexcept;

// The file type of a path by its name and codes (amdFileTypeForNameAndCodes).
int16_t amdAudioFileType(const NMBStringRef& path) noexcept;

// Reads the file into a record that the caller has cleared: 0 on success, -1 when the file is
// of no known type or its reader fails (the record then keeps what the reader stored).
int16_t amdGetAudioMetaDataForFile(
    const NMBStringRef& path, audioRecord* record, const amdReadRequest& request = {}) noexcept;
// The same for the type the caller has determined with amdAudioFileType. After a read the type
// is the one the reader found where a name stands for several (an Ogg file's codec), so that
// every front end names a file's type alike.
int16_t amdGetAudioMetaDataForFileOfType(
    const NMBStringRef& path, int16_t* fileType, audioRecord* record, const amdReadRequest& request = {}) noexcept;
// The type test and the read in one, for a path whose name some row takes (its type by name alone
// is not none): where the name does not decide, the file is opened once, the codes come from the
// open file and its reader reads it there. *fileType is the type found, by the name alone when the
// file cannot be opened. Answers as amdGetAudioMetaDataForFileOfType.
int16_t amdReadAudioFileNamed(
    const NMBStringRef& path, int16_t* fileType, audioRecord* record, const amdReadRequest& request = {}) noexcept;
