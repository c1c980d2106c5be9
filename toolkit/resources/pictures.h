#pragma once
// The program's authored pictures: every cell of every bitmap sheet, drawn with QPainter in a
// 32 x 32 unit box that the sheet scales to its cell size.

#include <QPainter>
#include <functional>
#include <string>
#include <vector>

namespace vorlap::pictures {

using Draw = std::function<void(QPainter&)>;

struct Cell {
    int number; // from 1, left to right, row by row
    const char* what;
    Draw draw;
};

struct Sheet {
    std::string file; // "Ferramentas.bmp"
    int cellWidth, cellHeight;
    int columns, rows;
    std::vector<Cell> cells; // cells not listed stay transparent (magenta)
    // Whether the program replaces magenta when it loads the sheet. The sheets it draws as
    // they are (the browsers' picture columns) get a white background instead.
    bool magentaReplaced = true;
};

std::vector<Sheet> sheets();

// The application's icons (32 x 32): file name and picture.
struct Icon {
    std::string file;
    Draw draw;
};
std::vector<Icon> icons();

} // namespace vorlap::pictures
