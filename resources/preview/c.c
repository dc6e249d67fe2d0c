.bg { background-image: url(top.gif); background-repeat: no-repeat; background-position: top; font-family: "宋体", var(--zor-face, sans-serif); font-size: 12px; }
.bg table { font-family: "宋体", var(--zor-face, sans-serif); line-height: 16px; font-size: 12px; }
.td { font-family: "宋体", var(--zor-face, sans-serif); font-size: 12px; }
/* The page takes the system's button face colour and an arrow cursor; its text asks for the listed
   Chinese face first, then the --zor-face variable, then sans-serif. */
body { background-color: buttonface; cursor: default; font-family: "宋体", var(--zor-face, sans-serif); font-size: 12px; }
/* Links stay the same yellow whether visited or not, and gain an underline only under the pointer,
   where the cursor stays the default arrow. */
a:link { color: #FFFF00; text-decoration: none; font-family: "宋体", var(--zor-face, sans-serif); font-size: 12px; }
a:visited { color: #FFFF00; text-decoration: none; }
a:hover { color: #FFFF00; text-decoration: underline; cursor: default; }
.zor-raw { color: #9a9a9a; }
.zor-pic { display: inline-block; border: 1px solid #b89c5c; padding: 0 2px; margin: 0 1px; line-height: 14px; color: #e8dcb4; }
.zor-num { color: #b4a888; }
.zor-missing { color: #ff9090; }
