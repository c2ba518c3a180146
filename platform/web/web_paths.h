#pragma once

// Where the web build finds what the page puts beside the program: the
// program's own folder (the face substitution table in fonts/) and the tables
// make_web_tables wrote (code pages, the font catalog).
inline constexpr char kWebProgramPath[] = "/vomarin-web/vomarin";
inline constexpr char kWebTablesDir[] = "/vomarin-web/tables";
