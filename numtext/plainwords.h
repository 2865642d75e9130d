// The words that the stops of every program share: a file that cannot be used, the line
// of a bad number and why it is none. Each gives the cause after "<program>: ".
#pragma once

#include <string>
#include <string_view>

#include "numtext/runstop.h"
#include "numtext/textfile.h"
#include "platform/osfile.h"

namespace numtext {

// A file the program reads that cannot be opened or read: "dan.txt not found in /home/me
// (it holds m1 m2 d1 d2 y10 y20 V10 V20 n)"; `holds` says what the file is for.
std::string inputFileWords(std::string_view file, Fault code, std::string_view holds);

// A file the program writes that cannot be created, written or closed: "cannot create
// rez22.txt in /home/me: access denied (5) ...", "cannot write rez22.txt: disk full (101)".
std::string outputFileWords(std::string_view file, Fault code, bool created);

// An output that is the same file as an input the run read (platform/samefile.h): "D.txt
// is the same file as rez22.txt, which the run reads; nothing is written over an input".
std::string overInputWords(std::string_view output, std::string_view input);

// A real in a few digits for a message: "0.098", "1.5e+20", "-3".
std::string shortNumber(Real6 x);

// A piece of outside text as a message shows it: between the quote characters, printable
// characters only (others as '?'), cut short after 24 of them.
std::string quotedText(std::string_view text, char quote = '"');

// The token as a message shows it: in single quotes, printable characters only, cut short.
std::string quotedToken(std::string_view token);

// Why the token is no number of its kind: "'0,098', not a number (decimals take a point)".
std::string badTokenWords(const BadToken& token);

// "dan.txt line 3: " for the bad token of a file, "" for one typed at the keyboard; the line
// is the one the reading saw (its TokenTrail), the file not read again; 0 names none.
std::string badTokenPlace(const BadToken& token, int line);

}  // namespace numtext
