<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>ExcelDriver</name>
    <message>
        <source>%1: &quot;%2&quot; is not a cell reference.</source>
        <translation>%1: “%2”不是单元格引用。</translation>
    </message>
    <message>
        <source>%1: is a folder, not a workbook.</source>
        <translation>%1: 是文件夹，不是工作簿。</translation>
    </message>
    <message>
        <source>%1: no such file.</source>
        <translation>%1: 文件不存在。</translation>
    </message>
    <message>
        <source>%1: range &quot;%2&quot; has more than %3 cells.</source>
        <translation>%1: 区域“%2”超过 %3 个单元格。</translation>
    </message>
    <message>
        <source>%1: sheet &quot;%2&quot; has no cells.</source>
        <translation>%1: 工作表“%2”没有单元格。</translation>
    </message>
    <message>
        <source>%1: there is no sheet %2.</source>
        <translation>%1: 没有第 %2 个工作表。</translation>
    </message>
    <message>
        <source>No workbook is open.</source>
        <translation>没有打开的工作簿。</translation>
    </message>
</context>
<context>
    <name>PairsFile</name>
    <message>
        <source>is not valid UTF-8 text</source>
        <translation>不是有效的 UTF-8 文本</translation>
    </message>
    <message>
        <source>line %1 has more than one TAB (write a TAB inside a text as \t)</source>
        <translation>第 %1 行有多个制表符（文本中的制表符请写作 \t）</translation>
    </message>
    <message>
        <source>line %1 has no TAB between find text and replacement</source>
        <translation>第 %1 行的查找内容与替换内容之间没有制表符</translation>
    </message>
</context>
<context>
    <name>Rep</name>
    <message>
        <source>%1: the active sheet &quot;%2&quot; is a chart sheet; nothing was replaced.</source>
        <translation>%1: 活动工作表“%2”是图表工作表，未做任何替换。</translation>
    </message>
</context>
<context>
    <name>RunFailures</name>
    <message>
        <source>%1: 已保存, 但有%2处单元格未能写入</source>
        <translation>%1: 已保存, 但有%2处单元格未能写入</translation>
    </message>
    <message>
        <source>%1: 未能完成替换</source>
        <translation>%1: 未能完成替换</translation>
    </message>
    <message>
        <source>(空路径): 拖入的地址不是本地文件, 无法打开</source>
        <translation>(空路径): 拖入的地址不是本地文件, 无法打开</translation>
    </message>
    <message>
        <source>……另有%1个, 见详细信息</source>
        <translation>……另有%1个, 见详细信息</translation>
    </message>
    <message>
        <source>以下%1个Excel文件未能全部替换:</source>
        <translation>以下%1个Excel文件未能全部替换:</translation>
    </message>
</context>
<context>
    <name>Widget</name>
    <message>
        <source>Excel文件(*.xls *.xlsx)</source>
        <translation>Excel文件(*.xls *.xlsx)</translation>
    </message>
    <message>
        <source>Excel文件列表为空,请添加Excel文件到列表!</source>
        <translation>Excel文件列表为空,请添加Excel文件到列表!</translation>
    </message>
    <message>
        <source>VelmoEXCEL批量替换 V3.8 · 原生引擎版</source>
        <translation>VelmoEXCEL批量替换 V3.8 · 原生引擎版</translation>
    </message>
    <message>
        <source>excel文件列表为空,请添加excel文件到列表!</source>
        <translation>excel文件列表为空,请添加excel文件到列表!</translation>
    </message>
    <message>
        <source>上一条[被替换关键字]为空,请补充!</source>
        <translation>上一条[被替换关键字]为空,请补充!</translation>
    </message>
    <message>
        <source>关键字</source>
        <translation>关键字</translation>
    </message>
    <message>
        <source>关键字与预替换内容数量不相同,请检查!</source>
        <translation>关键字与预替换内容数量不相同,请检查!</translation>
    </message>
    <message>
        <source>关键字或位置</source>
        <translation>关键字或位置</translation>
    </message>
    <message>
        <source>关键字文本与预替换内容文本数量不相同,请检查!</source>
        <translation>关键字文本与预替换内容文本数量不相同,请检查!</translation>
    </message>
    <message>
        <source>包含子目录文件</source>
        <translation>包含子目录文件</translation>
    </message>
    <message>
        <source>命令行给出的文件未加入列表: 第一个文件 %1 的名称不以xls或xlsx结尾</source>
        <translation>命令行给出的文件未加入列表: 第一个文件 %1 的名称不以xls或xlsx结尾</translation>
    </message>
    <message>
        <source>开始替换(CTRL+SHIFT+H)</source>
        <translation>开始替换(CTRL+SHIFT+H)</translation>
    </message>
    <message>
        <source>开始替换(CTRL+SHIFT+H)【替换完成!】</source>
        <translation>开始替换(CTRL+SHIFT+H)【替换完成!】</translation>
    </message>
    <message>
        <source>文件名</source>
        <translation>文件名</translation>
    </message>
    <message>
        <source>无替换内容，请填写!</source>
        <translation>无替换内容，请填写!</translation>
    </message>
    <message>
        <source>替换中...</source>
        <translation>替换中...</translation>
    </message>
    <message>
        <source>替换中...【%1/%2】</source>
        <translation>替换中...【%1/%2】</translation>
    </message>
    <message>
        <source>被替换关键字或位置</source>
        <translation>被替换关键字或位置</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>警告!</source>
        <translation>警告!</translation>
    </message>
    <message>
        <source>选择Excel文档:</source>
        <translation>选择Excel文档:</translation>
    </message>
    <message>
        <source>选择Excel文档所在目录:</source>
        <translation>选择Excel文档所在目录:</translation>
    </message>
    <message>
        <source>预替换内容</source>
        <translation>预替换内容</translation>
    </message>
</context>
<context>
    <name>WidgetForm</name>
    <message>
        <source>1、添加EXCEL文件列表</source>
        <translation>1、添加EXCEL文件列表</translation>
    </message>
    <message>
        <source>2、添加关键字或位置</source>
        <translation>2、添加关键字或位置</translation>
    </message>
    <message>
        <source>位置</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>全部清空(CTRL_SHIFT+C)</source>
        <translation>全部清空(CTRL_SHIFT+C)</translation>
    </message>
    <message>
        <source>关键字</source>
        <translation>关键字</translation>
    </message>
    <message>
        <source>删除选中</source>
        <translation>删除选中</translation>
    </message>
    <message>
        <source>删除选中列</source>
        <translation>删除选中列</translation>
    </message>
    <message>
        <source>删除选中行</source>
        <translation>删除选中行</translation>
    </message>
    <message>
        <source>开始替换(CTRL_SHIFT+H)</source>
        <translation>开始替换(CTRL_SHIFT+H)</translation>
    </message>
    <message>
        <source>文本视图</source>
        <translation>文本视图</translation>
    </message>
    <message>
        <source>方式1</source>
        <translation>方式1</translation>
    </message>
    <message>
        <source>方式2</source>
        <translation>方式2</translation>
    </message>
    <message>
        <source>方式一：多个文件相同文本替换成相同文本  多个EXCEL中的A全部替换成B 相同内容</source>
        <translation>方式一：多个文件相同文本替换成相同文本  多个EXCEL中的A全部替换成B 相同内容</translation>
    </message>
    <message>
        <source>方式二：多个文件相同文本分别替换成不同文本  多个EXCEL中的A分别替换成B、C、D... 不同内容</source>
        <translation>方式二：多个文件相同文本分别替换成不同文本  多个EXCEL中的A分别替换成B、C、D... 不同内容</translation>
    </message>
    <message>
        <source>欲替换内容</source>
        <translation>欲替换内容</translation>
    </message>
    <message>
        <source>添加文件</source>
        <translation>添加文件</translation>
    </message>
    <message>
        <source>添加目录</source>
        <translation>添加目录</translation>
    </message>
    <message>
        <source>清空列表</source>
        <translation>清空列表</translation>
    </message>
    <message>
        <source>表格视图</source>
        <translation>表格视图</translation>
    </message>
    <message>
        <source>被替换关键字</source>
        <translation>被替换关键字</translation>
    </message>
    <message>
        <source>被替换内容按:</source>
        <translation>被替换内容按:</translation>
    </message>
</context>
<context>
    <name>wb</name>
    <message>
        <source>%1 cannot be read again after saving: %2.</source>
        <translation>%1 保存后无法重新读取：%2。</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2.</source>
        <translation>%1 无法读取：%2。</translation>
    </message>
    <message>
        <source>Cannot allocate memory</source>
        <translation>内存不足</translation>
    </message>
    <message>
        <source>Connection timed out</source>
        <translation>连接超时</translation>
    </message>
    <message>
        <source>Device or resource busy</source>
        <translation>文件正被占用</translation>
    </message>
    <message>
        <source>Disk quota exceeded</source>
        <translation>超出磁盘配额</translation>
    </message>
    <message>
        <source>File name too long</source>
        <translation>文件名过长</translation>
    </message>
    <message>
        <source>File too large</source>
        <translation>文件过大</translation>
    </message>
    <message>
        <source>Input/output error</source>
        <translation>磁盘读写出错</translation>
    </message>
    <message>
        <source>Invalid argument</source>
        <translation>参数无效</translation>
    </message>
    <message>
        <source>Invalid cross-device link</source>
        <translation>不能跨磁盘移动文件</translation>
    </message>
    <message>
        <source>Is a directory</source>
        <translation>这是一个文件夹</translation>
    </message>
    <message>
        <source>No space left on device</source>
        <translation>磁盘已满</translation>
    </message>
    <message>
        <source>No such file or directory</source>
        <translation>文件或文件夹不存在</translation>
    </message>
    <message>
        <source>Not a directory</source>
        <translation>路径中有一部分不是文件夹</translation>
    </message>
    <message>
        <source>Operation not permitted</source>
        <translation>不允许此操作</translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation>没有权限</translation>
    </message>
    <message>
        <source>Read-only file system</source>
        <translation>磁盘为只读</translation>
    </message>
    <message>
        <source>Resource temporarily unavailable</source>
        <translation>资源暂时不可用</translation>
    </message>
    <message>
        <source>Stale file handle</source>
        <translation>网络文件已失效</translation>
    </message>
    <message>
        <source>Text file busy</source>
        <translation>文件正被占用</translation>
    </message>
    <message>
        <source>Too many levels of symbolic links</source>
        <translation>符号链接层数过多</translation>
    </message>
    <message>
        <source>Too many open files</source>
        <translation>打开的文件过多</translation>
    </message>
    <message>
        <source>Too many open files in system</source>
        <translation>系统中打开的文件过多</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>未知错误</translation>
    </message>
    <message>
        <source>system error %1</source>
        <translation>系统错误 %1</translation>
    </message>
</context>
</TS>
