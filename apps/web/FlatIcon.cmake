# cmake -DICON=<AppIcon.svg> -DSCALE=<share of the side> -DOFFSET=<margin, icon units> -DBACKGROUND=<colour>
#   -DOUT=<file.svg> -P FlatIcon.cmake: the game's icon drawn at SCALE of a square filled with BACKGROUND, for the
# launchers that cut their own shape out of the picture (Android's maskable icon keeps only a circle
# of 80 % of it; iOS rounds the corners and shows black where the picture is clear).
file(READ ${ICON} svg)
string(REGEX MATCH "viewBox=\"0 0 ([0-9.]+) [0-9.]+\"" box "${svg}")
if(NOT box)
  message(FATAL_ERROR "${ICON}: no square viewBox")
endif()
set(side ${CMAKE_MATCH_1})
# What is inside the outer <svg ...> element.
string(FIND "${svg}" ">" open)
string(FIND "${svg}" "</svg>" close REVERSE)
math(EXPR open "${open} + 1")
math(EXPR length "${close} - ${open}")
string(SUBSTRING "${svg}" ${open} ${length} inner)
# The icon centred: OFFSET is (1 - SCALE) / 2 of the side.
file(WRITE ${OUT} "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"${side}\" height=\"${side}\" viewBox=\"0 0 ${side} ${side}\">
<rect width=\"${side}\" height=\"${side}\" fill=\"${BACKGROUND}\"/>
<g transform=\"translate(${OFFSET} ${OFFSET}) scale(${SCALE})\">${inner}</g>
</svg>
")
