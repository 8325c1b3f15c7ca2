<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name></name>
    <message id="menu.quit">
        <source>menu.quit</source>
        <translation>結束 Vontel</translation>
    </message>
</context>
</TS>
