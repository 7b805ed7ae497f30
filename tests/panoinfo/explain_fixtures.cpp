// SPDX-License-Identifier: MIT
// Writes the program files the Windows explanation table needs and Wine's
// own modules do not offer, with the tests' PE writer:
//   explain_fixtures DIR
// near-miss.exe: CompanyName only in table 040704B0, the translation 0409/04B0;
// bad-record.exe: a fixed record with a wrong signature;
// short-block.exe: a version block whose root claims 2 bytes, less than its header;
// data-outside.exe: a data entry claiming 1 MiB of a file of a few KiB.
#include <string>

#include "support/pe_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  using namespace gpvi::test;

  VersionResource nearMiss = TypicalVersion({{"CompanyName", "Quorvel"}});
  nearMiss.stringTables[0].name = "040704B0";
  WriteBytes(dir + "\\near-miss.exe", BuildPeWithVersion(nearMiss));

  VersionResource badRecord = TypicalVersion({{"CompanyName", "Quorvel"}});
  badRecord.fixed->signature = 0x12345678;
  WriteBytes(dir + "\\bad-record.exe", BuildPeWithVersion(badRecord));

  VersionResource shortBlock = TypicalVersion({{"CompanyName", "Quorvel"}});
  shortBlock.rootLengthOverride = 2;
  WriteBytes(dir + "\\short-block.exe", BuildPeWithVersion(shortBlock));

  PeImage outside;
  outside.versions.push_back({0x0409, 1, BuildVersionBlock(TypicalVersion({{"CompanyName", "Q"}}))});
  BuiltPe built = BuildPeWithLayout(outside);
  PatchU32(built.bytes, built.layout.versions[0].dataEntry + kDataEntrySizeField, 0x100000);
  WriteBytes(dir + "\\data-outside.exe", built.bytes);
  return 0;
}
