<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name></name>
    <message id="menu.quit">
        <source>menu.quit</source>
        <translation>Quit Vontel</translation>
    </message>
</context>
</TS>
