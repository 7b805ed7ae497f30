/* Answers of the stub library that stands in for GetPanoVersionInfo in
 * panoinfo's tests: bytes a real library could hand back from a hostile
 * version resource or Win.ini, to show that panoinfo's JSON stays valid. */
#ifndef PANOINFO_STUB_TEXTS_H
#define PANOINFO_STUB_TEXTS_H

/* X(ordinal, name, text) for every query. */
#define PANOINFO_STUB_TEXTS(X)                                                 \
  X(2, TQGetPanoInstallPath, "C:\\Program Files\\\"Quoted\"")                  \
  X(3, TQGetPanoComments, "line one\nline two\ttab\r\x01\x1f\x7f")             \
  X(4, TQGetPanoCompanyName, "\xa9 cp1252 copyright, not UTF-8")               \
  X(5, TQGetPanoFileDescription, "\xc2\xa9 UTF-8 copyright")                   \
  X(6, TQGetPanoFileVersion1, "\xe2\x82")                                      \
  X(7, TQGetPanoFileVersion2, "1.2.3.4")                                       \
  X(8, TQGetPanoInternalName, "\xed\xa0\x80 surrogate")                        \
  X(9, TQGetPanoLegalCopyRight, "\xc0\xaf overlong")                           \
  X(10, TQGetPanoLegalTradeMarks, "\xf4\x90\x80\x80 above U+10FFFF")           \
  X(11, TQGetPanoOriginalFileName, "\xf0\x9f\x98\x80 emoji")                   \
  X(12, TQGetPanoPrivateBuild, "")                                             \
  X(13, TQGetPanoProductName, "No Win.ini entry found")                        \
  X(14, TQGetPanoProductVersion, "\x1b[31mred\x1b[0m")                         \
  X(15, TQGetPanoSpecialBuild, "\xff\xfe")                                     \
  X(16, TQGetQVFileDescription, "\\u0000 literal")                             \
  X(17, TQGetQVFileVersion1, "\xe2\x80\xa8 line separator")                    \
  X(18, TQGetQVFileVersion2, "12.0.3.455")                                     \
  X(19, TQGetQVOriginalFileName, "x\x80y")                                     \
  X(20, TQGetForgeFileDescription, "\xef\xbf\xbd replacement")                 \
  X(21, TQGetForgeFileVersion1, "\xf0\x9f\x98")                                \
  X(22, TQGetForgeFileVersion2, "3.9.0.64")                                    \
  X(23, TQGetForgeOriginalFileName, "\xc2\x9b" "2J C1 CSI")                    \
  X(24, TQGetQVK3AboutVersion, "\xe0\x9f\xbf overlong three")                  \
  X(25, TQGetForgeK3AboutVersion, "end")

#endif
