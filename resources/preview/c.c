.bg { background-image: url(top.gif); background-repeat: no-repeat; background-position: top; font-family: "宋体"; font-size: 12px; }
.bg table { font-family: "宋体"; line-height: 16px; font-size: 12px; }
.td { font-family: "宋体"; font-size: 12px; }
BODY { background-color: buttonface; cursor: default; font-family: "宋体"; font-size: 12px; }
A:link { color: #FFFF00; text-decoration: none; font-family: "宋体"; font-size: 12px; }
A:visited { color: #FFFF00; text-decoration: none; }
A:hover { color: #FFFF00; text-decoration: underline; cursor: default; }
