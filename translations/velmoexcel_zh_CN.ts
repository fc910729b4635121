<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>BackupFolder</name>
    <message>
        <source>%1 cannot be written: %2</source>
        <translation>%1 无法写入: %2</translation>
    </message>
    <message>
        <source>%1: no backup could be kept, so it was not saved (%2)</source>
        <translation>%1: 无法备份, 因此没有保存(%2)</translation>
    </message>
    <message>
        <source>the backup folder %1 cannot be created</source>
        <translation>无法创建备份目录 %1</translation>
    </message>
    <message>
        <source>the new version cannot be read back</source>
        <translation>新版本无法读回</translation>
    </message>
</context>
<context>
    <name>BatchRun</name>
    <message>
        <source>%1: %2</source>
        <translation>%1：%2</translation>
    </message>
    <message>
        <source>%1: %2 cells changed</source>
        <translation>%1: 已更改 %2 个单元格</translation>
    </message>
    <message>
        <source>%1: %2 cells would change</source>
        <translation>%1: 将更改 %2 个单元格</translation>
    </message>
    <message>
        <source>%1: %2 formula cells matched and were left as they were (part of a cell never changes a formula)</source>
        <translation>%1: %2个含公式的单元格匹配, 未修改 (单元格部分匹配不修改公式)</translation>
    </message>
    <message>
        <source>%1: %2 more writes refused</source>
        <translation>%1: 另有 %2 处写入被拒绝</translation>
    </message>
    <message>
        <source>%1: 1 cell changed</source>
        <translation>%1: 已更改 1 个单元格</translation>
    </message>
    <message>
        <source>%1: 1 cell would change</source>
        <translation>%1: 将更改 1 个单元格</translation>
    </message>
    <message>
        <source>%1: 1 formula cell matched and was left as it was (part of a cell never changes a formula)</source>
        <translation>%1: 1个含公式的单元格匹配, 未修改 (单元格部分匹配不修改公式)</translation>
    </message>
    <message>
        <source>%1: listed more than once; processed once</source>
        <translation>%1: 重复列出，只处理一次</translation>
    </message>
</context>
<context>
    <name>ChangesModel</name>
    <message>
        <source>单元格</source>
        <translation>单元格</translation>
    </message>
    <message>
        <source>原内容</source>
        <translation>原内容</translation>
    </message>
    <message>
        <source>将替换</source>
        <translation>将替换</translation>
    </message>
    <message>
        <source>工作簿</source>
        <translation>工作簿</translation>
    </message>
    <message>
        <source>工作表</source>
        <translation>工作表</translation>
    </message>
    <message>
        <source>已替换</source>
        <translation>已替换</translation>
    </message>
    <message>
        <source>新内容</source>
        <translation>新内容</translation>
    </message>
    <message>
        <source>未能写入</source>
        <translation>未能写入</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>跳过</source>
        <translation>跳过</translation>
    </message>
</context>
<context>
    <name>Cli</name>
    <message>
        <source>%1: %2</source>
        <translation>%1：%2</translation>
    </message>
    <message>
        <source>%1: an empty find text never matches part of a cell; ignored</source>
        <translation>%1：空的查找内容在部分匹配时永远不会匹配，已忽略</translation>
    </message>
    <message>
        <source>%1: restored</source>
        <translation>%1：已恢复</translation>
    </message>
    <message>
        <source>--pair %1</source>
        <translation>第 %1 个 --pair</translation>
    </message>
    <message>
        <source>no workbook in folder %1</source>
        <translation>目录 %1 中没有工作簿</translation>
    </message>
    <message>
        <source>pairs file %1 is a folder</source>
        <translation>替换对文件 %1 是一个文件夹</translation>
    </message>
    <message>
        <source>pairs file %1 line %2</source>
        <translation>替换对文件 %1 第 %2 行</translation>
    </message>
    <message>
        <source>pairs file %1: %2</source>
        <translation>替换对文件 %1：%2</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>  --all-sheets        every worksheet of each workbook, hidden ones included
</source>
        <translation>  --all-sheets        每个工作簿的所有工作表，包括隐藏的工作表
</translation>
    </message>
    <message>
        <source>  --backup DIR        before saving a workbook, copy its original into DIR (created if
                      missing) and list it in DIR/manifest.tsv; a workbook whose
                      original cannot be copied is not saved
</source>
        <translation>  --backup DIR        保存工作簿之前，把原文件复制到 DIR（不存在时自动创建），
                      并记入 DIR/manifest.tsv；原文件无法复制的工作簿不会保存
</translation>
    </message>
    <message>
        <source>  --by-position       FIND is a cell reference such as B3 (default: a cell matches
                      when its whole text equals FIND, case-sensitively)
                      or a sheet and cell such as Sheet2!B3 or &apos;My Sheet&apos;!B3
</source>
        <translation>  --by-position       FIND 是单元格引用，如 B3，或带工作表的引用，
                      如 Sheet2!B3、&apos;My Sheet&apos;!B3（默认：单元格的全部内容
                      等于 FIND 时匹配，区分大小写）
</translation>
    </message>
    <message>
        <source>  --dry-run           count what would change, write nothing
</source>
        <translation>  --dry-run           只统计将会替换的单元格，不写入任何文件
</translation>
    </message>
    <message>
        <source>  --ignore-case       compare regardless of case (Unicode case folding)
</source>
        <translation>  --ignore-case       不区分大小写（Unicode 大小写折叠）
</translation>
    </message>
    <message>
        <source>  --ignore-width      full-width letters, digits, signs and spaces equal ASCII ones
</source>
        <translation>  --ignore-width      不区分全/半角：全角字母、数字、符号和空格等同于半角
</translation>
    </message>
    <message>
        <source>  --jobs N            work on at most N workbooks at once (default: one per core)
</source>
        <translation>  --jobs N            最多同时处理 N 个工作簿（默认：每个处理器核心一个）
</translation>
    </message>
    <message>
        <source>  --pair FIND REPL    one pair; repeat for more (pairs apply in the order given)
</source>
        <translation>  --pair FIND REPL    一个替换对；可重复给出多个（按给出的顺序依次替换）
</translation>
    </message>
    <message>
        <source>  --pairs FILE        pairs from a text file: one a line, find text TAB replacement;
                      \\ \t \n \r stand for backslash, tab, newline, carriage return;
                      UTF-8, UTF-16 with a byte order mark, or the system&apos;s encoding
</source>
        <translation>  --pairs FILE        从文本文件读取替换对：每行一对，查找内容 TAB 替换内容；
                      \\ \t \n \r 分别表示反斜杠、制表符、换行符、回车符；
                      编码为 UTF-8、带字节顺序标记的 UTF-16，或系统默认编码
</translation>
    </message>
    <message>
        <source>  --part              replace every occurrence of FIND inside a cell&apos;s text
</source>
        <translation>  --part              替换单元格内容中出现的每一处 FIND（部分匹配）
</translation>
    </message>
    <message>
        <source>  --recursive         with a FOLDER: the workbooks of its subfolders too
</source>
        <translation>  --recursive         对于目录: 也包括其子目录中的工作簿
</translation>
    </message>
    <message>
        <source>  --regex             FIND is a regular expression; \0..\9 in REPLACEMENT stand
                      for the match and its groups, \\ for a backslash
                      (--part, --ignore-case, --ignore-width and --regex compare
                      cell texts, so they do not combine with --by-position)
</source>
        <translation>  --regex             FIND 是正则表达式；REPLACEMENT 中的 \0..\9 表示匹配内容
                      及其分组，\\ 表示反斜杠
                      （--part、--ignore-case、--ignore-width 和 --regex 比较的是
                      单元格内容，因此不能与 --by-position 同时使用）
</translation>
    </message>
    <message>
        <source>  --report FILE       write every change (with --dry-run: every change that would be
                      made) to FILE as CSV (UTF-8 with BOM): workbook, sheet, cell,
                      before, after, status (changed, would change, refused, failed,
                      skipped); written at the end of the run
</source>
        <translation>  --report FILE       运行结束时把每处改动（与 --dry-run 同用时：每处将做的改动）写入
                      FILE，为带字节顺序标记的 UTF-8 逗号分隔表格，各列为工作簿、工作表、
                      单元格、原内容、新内容和状态（替换、将替换、拒绝、跳过、失败）
</translation>
    </message>
    <message>
        <source>  --undo DIR          put back the originals kept in DIR by --backup, for every
                      workbook that has not changed since; the others are named
</source>
        <translation>  --undo DIR          恢复 --backup 保存在 DIR 中的原文件，仅限之后未再改动的
                      工作簿；其余的会逐一列出
</translation>
    </message>
    <message>
        <source>  --version           print the version and exit
</source>
        <translation>  --version           显示版本号后退出
</translation>
    </message>
    <message>
        <source>  -h, --help          show this text
</source>
        <translation>  -h, --help          显示本帮助
</translation>
    </message>
    <message>
        <source>  FOLDER              the workbooks in the folder (.xls, .xlsx, .xlsm, and XML Spreadsheet
                      2003 files named .xml), in name order; owner and lock files of
                      other programs (~$name.xlsx, .~lock.name.xlsx#) are left out
</source>
        <translation>  FOLDER              目录中的工作簿(.xls、.xlsx、.xlsm, 以及名为 .xml 的 XML Spreadsheet
                      2003 文件), 按名称排序; 其他程序的所有者文件和锁文件
                      (~$name.xlsx、.~lock.name.xlsx#)不计入
</translation>
    </message>
    <message>
        <source>%1 needs %2 arguments</source>
        <translation>%1 需要 %2 个参数</translation>
    </message>
    <message>
        <source>%1 needs 1 argument</source>
        <translation>%1 需要 1 个参数</translation>
    </message>
    <message>
        <source>%1 needs a file name</source>
        <translation>%1 需要一个文件名</translation>
    </message>
    <message>
        <source>%1 needs a folder</source>
        <translation>%1 需要一个文件夹</translation>
    </message>
    <message>
        <source>--by-position cannot be combined with --part, --ignore-case, --ignore-width or --regex</source>
        <translation>--by-position 不能与 --part、--ignore-case、--ignore-width 或 --regex 同时使用</translation>
    </message>
    <message>
        <source>--jobs needs a whole number of at least 1</source>
        <translation>--jobs 需要一个不小于 1 的整数</translation>
    </message>
    <message>
        <source>--pairs and --pair cannot be combined</source>
        <translation>--pairs 和 --pair 不能同时使用</translation>
    </message>
    <message>
        <source>--pairs may be given once</source>
        <translation>--pairs 只能给出一次</translation>
    </message>
    <message>
        <source>--undo DIR takes no other options and no workbooks</source>
        <translation>--undo DIR 不能与其他选项或工作簿同时使用</translation>
    </message>
    <message>
        <source>Prints one line per workbook (path and cells changed); failures go to stderr.
Exit status: 0 all done, 1 some workbook failed, 2 usage error.
</source>
        <translation>每个工作簿输出一行（路径和替换的单元格数）；失败信息输出到标准错误。
退出状态：0 全部完成，1 有工作簿失败，2 用法错误。
</translation>
    </message>
    <message>
        <source>Replaces texts on the active sheet of each workbook and saves it in place.
</source>
        <translation>在每个工作簿的活动工作表中替换内容，并保存到原文件。
</translation>
    </message>
    <message>
        <source>Usage: velmoexcel-cli [--by-position] [--all-sheets] [--part] [--ignore-case] [--ignore-width]
                      [--regex] (--pairs FILE | --pair FIND REPLACEMENT ...)
                      [--dry-run] [--backup DIR] [--report FILE] [--jobs N] [--recursive]
                      (WORKBOOK | FOLDER)...
       velmoexcel-cli --undo DIR
</source>
        <translation>用法：velmoexcel-cli [--by-position] [--all-sheets] [--part] [--ignore-case] [--ignore-width]
                      [--regex] (--pairs FILE | --pair FIND REPLACEMENT ...)
                      [--dry-run] [--backup DIR] [--report FILE] [--jobs N] [--recursive]
                      (WORKBOOK | FOLDER)...
       velmoexcel-cli --undo DIR
</translation>
    </message>
    <message>
        <source>give the pairs with --pairs FILE or --pair FIND REPLACEMENT</source>
        <translation>请用 --pairs FILE 或 --pair FIND REPLACEMENT 给出替换对</translation>
    </message>
    <message>
        <source>no workbook given</source>
        <translation>没有给出工作簿</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>未知选项 %1</translation>
    </message>
</context>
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
    <name>LaunchArguments</name>
    <message>
        <source>Usage: velmoexcel [--version | --help] [WORKBOOK...]

Opens the window; the workbooks given join the list of Mode 1 (方式1), as if dropped
onto the window.

  --version     print the version and exit
  -h, --help    show this text

For batch jobs without a window see velmoexcel-cli.
</source>
        <translation>用法：velmoexcel [--version | --help] [WORKBOOK...]

打开窗口；给出的工作簿加入方式1的列表，如同拖入窗口一样。

  --version     显示版本号后退出
  -h, --help    显示本帮助

不需要窗口的批处理请使用 velmoexcel-cli。
</translation>
    </message>
    <message>
        <source>no display found (DISPLAY is not set); start it under a desktop session or with: xvfb-run -a %1</source>
        <translation>找不到显示器（未设置 DISPLAY）；请在桌面会话中启动，或使用：xvfb-run -a %1</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>未知选项 %1</translation>
    </message>
</context>
<context>
    <name>PairMatcher</name>
    <message>
        <source>&quot;%1&quot; is not a valid regular expression: %2 at position %3</source>
        <translation>“%1”不是有效的正则表达式: %2 (位置 %3)</translation>
    </message>
</context>
<context>
    <name>PairsFile</name>
    <message>
        <source>is not valid UTF-8 text</source>
        <translation>不是有效的 UTF-8 文本</translation>
    </message>
    <message>
        <source>is not valid %1 text</source>
        <translation>不是有效的 %1 文本</translation>
    </message>
    <message>
        <source>is neither UTF-8 nor %1 text</source>
        <translation>既不是 UTF-8 文本，也不是 %1 文本</translation>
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
    <name>PreviewDialog</name>
    <message>
        <source>共%1处改动</source>
        <translation>共%1处改动</translation>
    </message>
    <message>
        <source>共%1处改动, %2个Excel文件无法打开或读取</source>
        <translation>共%1处改动, %2个Excel文件无法打开或读取</translation>
    </message>
    <message>
        <source>共%1处改动, 显示%2处</source>
        <translation>共%1处改动, 显示%2处</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>导出</translation>
    </message>
    <message>
        <source>工作簿</source>
        <translation>工作簿</translation>
    </message>
    <message>
        <source>执行替换</source>
        <translation>执行替换</translation>
    </message>
    <message>
        <source>改动</source>
        <translation>改动</translation>
    </message>
    <message>
        <source>筛选: 输入工作簿、工作表、单元格或内容中的文字</source>
        <translation>筛选: 输入工作簿、工作表、单元格或内容中的文字</translation>
    </message>
    <message>
        <source>预览</source>
        <translation>预览</translation>
    </message>
    <message>
        <source>预览中...</source>
        <translation>预览中...</translation>
    </message>
</context>
<context>
    <name>Rep</name>
    <message>
        <source>%1: cancelled</source>
        <translation>%1: 已取消</translation>
    </message>
    <message>
        <source>%1: not enough memory</source>
        <translation>%1: 内存不足</translation>
    </message>
    <message>
        <source>%1: pair %2: %3</source>
        <translation>%1: 第%2对: %3</translation>
    </message>
    <message>
        <source>%1: the active sheet &quot;%2&quot; is a chart sheet; nothing was replaced.</source>
        <translation>%1: 活动工作表“%2”是图表工作表，未做任何替换。</translation>
    </message>
    <message>
        <source>%1: there is no sheet &quot;%2&quot; (position %3).</source>
        <translation>%1: 没有工作表“%2” (位置 %3)。</translation>
    </message>
    <message>
        <source>%1: unexpected failure</source>
        <translation>%1: 发生意外错误</translation>
    </message>
    <message>
        <source>formula cell: left alone</source>
        <translation>公式单元格: 未改动</translation>
    </message>
    <message>
        <source>pair %1: an empty find text never matches part of a cell; ignored</source>
        <translation>第%1对: 空的查找内容不会匹配单元格中的部分文字, 已忽略</translation>
    </message>
</context>
<context>
    <name>ResultsDialog</name>
    <message>
        <source>%1个Excel文件: %2个有改动, 共替换%3处; %4个失败</source>
        <translation>%1个Excel文件: %2个有改动, 共替换%3处; %4个失败</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>导出</translation>
    </message>
    <message>
        <source>工作簿</source>
        <translation>工作簿</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>运行结果</source>
        <translation>运行结果</translation>
    </message>
</context>
<context>
    <name>RunFailures</name>
    <message>
        <source>%1: 已保存, 但有%2处单元格未能写入</source>
        <translation>%1: 已保存, 但有%2处单元格未能写入</translation>
    </message>
    <message>
        <source>%1: 已保存, 但有%2处单元格未能写入 (%3)</source>
        <translation>%1: 已保存, 但有%2处单元格未能写入 (%3)</translation>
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
    <name>RunResults</name>
    <message>
        <source>CSV文件 (*.csv)</source>
        <translation>CSV文件 (*.csv)</translation>
    </message>
    <message>
        <source>失败: %1</source>
        <translation>失败: %1</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>导出</translation>
    </message>
    <message>
        <source>将替换%1处</source>
        <translation>将替换%1处</translation>
    </message>
    <message>
        <source>无匹配</source>
        <translation>无匹配</translation>
    </message>
    <message>
        <source>无法导出: %1</source>
        <translation>无法导出: %1</translation>
    </message>
    <message>
        <source>替换了%1处</source>
        <translation>替换了%1处</translation>
    </message>
    <message>
        <source>未完成</source>
        <translation>未完成</translation>
    </message>
    <message>
        <source>未能写入: %1</source>
        <translation>未能写入: %1</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>部分未能写入: 将替换%1处, %2处不能写入</source>
        <translation>部分未能写入: 将替换%1处, %2处不能写入</translation>
    </message>
    <message>
        <source>部分未能写入: 替换了%1处, %2处未能写入</source>
        <translation>部分未能写入: 替换了%1处, %2处未能写入</translation>
    </message>
</context>
<context>
    <name>UndoBackups</name>
    <message>
        <source>%1: left alone, it cannot be written (%2)</source>
        <translation>%1: 未还原, 文件无法写入(%2)</translation>
    </message>
    <message>
        <source>%1: left alone, it has been changed since the run</source>
        <translation>%1: 未还原, 替换之后文件又被改动过</translation>
    </message>
    <message>
        <source>%1: left alone, it is already back as it was before the run</source>
        <translation>%1: 未还原, 文件已经是替换前的样子</translation>
    </message>
    <message>
        <source>%1: left alone, its backup %2 cannot be read</source>
        <translation>%1: 未还原, 无法读取它的备份 %2</translation>
    </message>
    <message>
        <source>%1: left alone, the workbook cannot be read</source>
        <translation>%1: 未还原, 文件无法读取</translation>
    </message>
    <message>
        <source>%1: left alone, the workbook no longer exists</source>
        <translation>%1: 未还原, 文件已不存在</translation>
    </message>
    <message>
        <source>%1: no backup list can be read (%2)</source>
        <translation>%1: 无法读取备份清单(%2)</translation>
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
        <source>上次替换中每个Excel文件的结果, 可导出全部改动</source>
        <translation>上次替换中每个Excel文件的结果, 可导出全部改动</translation>
    </message>
    <message>
        <source>上次替换没有保存过任何Excel文件, 没有可撤销的内容。</source>
        <translation>上次替换没有保存过任何Excel文件, 没有可撤销的内容。</translation>
    </message>
    <message>
        <source>以下%1个文件没有还原:</source>
        <translation>以下%1个文件没有还原:</translation>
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
        <source>列出替换将改动的每个单元格, 不写入任何文件</source>
        <translation>列出替换将改动的每个单元格, 不写入任何文件</translation>
    </message>
    <message>
        <source>包含子目录文件</source>
        <translation>包含子目录文件</translation>
    </message>
    <message>
        <source>单元格部分匹配时, 空关键字不匹配任何内容, 已忽略第%1行</source>
        <translation>单元格部分匹配时, 空关键字不匹配任何内容, 已忽略第%1行</translation>
    </message>
    <message>
        <source>命令行给出的文件未加入列表: 第一个文件 %1 的名称不以xls或xlsx结尾</source>
        <translation>命令行给出的文件未加入列表: 第一个文件 %1 的名称不以xls或xlsx结尾</translation>
    </message>
    <message>
        <source>已还原%1个Excel文件。</source>
        <translation>已还原%1个Excel文件。</translation>
    </message>
    <message>
        <source>已还原:</source>
        <translation>已还原:</translation>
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
        <source>把上次替换(%1)保存过的%2个Excel文件还原成替换前的样子?</source>
        <translation>把上次替换(%1)保存过的%2个Excel文件还原成替换前的样子?</translation>
    </message>
    <message>
        <source>把上次替换保存过的Excel文件还原成替换前的样子(替换后又被改动过的文件不动)</source>
        <translation>把上次替换保存过的Excel文件还原成替换前的样子(替换后又被改动过的文件不动)</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>撤销上次替换</source>
        <translation>撤销上次替换</translation>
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
        <source>有%1个含公式的单元格匹配, 单元格部分匹配不修改公式, 已跳过</source>
        <translation>有%1个含公式的单元格匹配, 单元格部分匹配不修改公式, 已跳过</translation>
    </message>
    <message>
        <source>第%1行的关键字不是有效的正则表达式: %2</source>
        <translation>第%1行的关键字不是有效的正则表达式: %2</translation>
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
        <source>运行结果</source>
        <translation>运行结果</translation>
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
    <message>
        <source>预览</source>
        <translation>预览</translation>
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
        <source>区分全/半角</source>
        <translation>区分全/半角</translation>
    </message>
    <message>
        <source>区分大小写</source>
        <translation>区分大小写</translation>
    </message>
    <message>
        <source>单元格部分匹配</source>
        <translation>单元格部分匹配</translation>
    </message>
    <message>
        <source>开始替换(CTRL_SHIFT+H)</source>
        <translation>开始替换(CTRL_SHIFT+H)</translation>
    </message>
    <message>
        <source>整个工作簿</source>
        <translation>整个工作簿</translation>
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
        <source>正则表达式</source>
        <translation>正则表达式</translation>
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
        <source>%1 cannot be changed: its Excel 5.0/95 copy (the Book stream) cannot be kept in step: %2.</source>
        <translation>%1 无法修改：无法让其中的 Excel 5.0/95 副本（Book 流）保持一致：%2。</translation>
    </message>
    <message>
        <source>%1 cannot be edited: its package holds two entries for one part, %2 and %3, and readers differ in which one they take.</source>
        <translation>%1 无法编辑：其包中同一部件有两个条目 %2 和 %3，不同的程序读取的条目不同。</translation>
    </message>
    <message>
        <source>%1 cannot be edited: its workbook names two shared string tables, %2 and %3, and readers differ in which one they take.</source>
        <translation>%1 无法编辑：其工作簿指定了两个共享字符串表 %2 和 %3，不同的程序读取的表不同。</translation>
    </message>
    <message>
        <source>%1 cannot be read again after saving: %2.</source>
        <translation>%1 保存后无法重新读取：%2。</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2.</source>
        <translation>%1 无法读取：%2。</translation>
    </message>
    <message>
        <source>%1 cannot be saved: %2.</source>
        <translation>%1 无法保存：%2。</translation>
    </message>
    <message>
        <source>%1 cannot be saved: a part would exceed 4 GiB.</source>
        <translation>%1 无法保存：其中一个部件将超过 4 GiB。</translation>
    </message>
    <message>
        <source>%1 cannot be saved: a sheet has no place for its cells.</source>
        <translation>%1 无法保存：有一个工作表没有存放单元格的位置。</translation>
    </message>
    <message>
        <source>%1 cannot be saved: its workbook stream would pass 4 GiB.</source>
        <translation>%1 无法保存：工作簿数据将超过 4 GiB。</translation>
    </message>
    <message>
        <source>%1 cannot be saved: the result would exceed 4 GiB.</source>
        <translation>%1 无法保存：保存后的文件将超过 4 GiB。</translation>
    </message>
    <message>
        <source>%1 cannot be saved: too many parts.</source>
        <translation>%1 无法保存：部件过多。</translation>
    </message>
    <message>
        <source>%1 cannot be written: %2.</source>
        <translation>%1 无法写入：%2。</translation>
    </message>
    <message>
        <source>%1 cannot be written: a stream of a version 3 compound file is limited to 2 GiB.</source>
        <translation>%1 无法写入：此版本的 .xls 文件中每个数据流最大 2 GiB。</translation>
    </message>
    <message>
        <source>%1 cannot be written: the compound file would grow too large.</source>
        <translation>%1 无法写入：文件将变得过大。</translation>
    </message>
    <message>
        <source>%1 cannot delete a sheet: not supported for this format.</source>
        <translation>%1 无法删除工作表：此格式不支持。</translation>
    </message>
    <message>
        <source>%1 cannot delete sheet &quot;%2&quot;: %3 refers to it.</source>
        <translation>%1 无法删除工作表“%2”：%3 引用了它。</translation>
    </message>
    <message>
        <source>%1 cannot delete sheet &quot;%2&quot;: a workbook must keep at least one visible sheet.</source>
        <translation>%1 无法删除工作表“%2”：工作簿至少要保留一个可见工作表。</translation>
    </message>
    <message>
        <source>%1 cannot delete sheet &quot;%2&quot;: its list of sheet references runs over several records.</source>
        <translation>%1 无法删除工作表“%2”：工作簿的工作表引用列表跨越多条记录。</translation>
    </message>
    <message>
        <source>%1 cannot delete sheet &quot;%2&quot;: its own names would go, but %3.</source>
        <translation>%1 无法删除工作表“%2”：它自己的名称将随之删除，但%3。</translation>
    </message>
    <message>
        <source>%1 cannot insert cells on sheet &quot;%2&quot;: %3 is not empty and would be pushed off the sheet.</source>
        <translation>%1 无法在工作表“%2”中插入单元格：%3 不为空，会被挤出工作表。</translation>
    </message>
    <message>
        <source>%1 cannot insert cells on sheet &quot;%2&quot;: %3.</source>
        <translation>%1 无法在工作表“%2”中插入单元格：%3。</translation>
    </message>
    <message>
        <source>%1 cannot insert cells on sheet &quot;%2&quot;: it is not a worksheet.</source>
        <translation>%1 无法在工作表“%2”中插入单元格：它不是工作表。</translation>
    </message>
    <message>
        <source>%1 cannot insert cells on sheet &quot;%2&quot;: moving cells with every reference to them is not supported yet.</source>
        <translation>%1 无法在工作表“%2”中插入单元格：暂不支持连同所有引用一起移动单元格。</translation>
    </message>
    <message>
        <source>%1 cannot insert cells on sheet &quot;%2&quot;: moving the data table in %3 is not supported.</source>
        <translation>%1 无法在工作表“%2”中插入单元格：不支持移动 %3 中的模拟运算表。</translation>
    </message>
    <message>
        <source>%1 cannot insert cells on sheet &quot;%2&quot;: moving what %3 refers to is not supported.</source>
        <translation>%1 无法在工作表“%2”中插入单元格：不支持移动 %3 所引用的内容。</translation>
    </message>
    <message>
        <source>%1 cannot insert cells on sheet &quot;%2&quot;: that would change part of the array formula in %3.</source>
        <translation>%1 无法在工作表“%2”中插入单元格：这会更改 %3 中数组公式的一部分。</translation>
    </message>
    <message>
        <source>%1 cannot insert cells on sheet &quot;%2&quot;: that would change part of the table in %3.</source>
        <translation>%1 无法在工作表“%2”中插入单元格：这会更改 %3 中表格的一部分。</translation>
    </message>
    <message>
        <source>%1 cannot insert cells on sheet &quot;%2&quot;: the place is outside the sheet.</source>
        <translation>%1 无法在工作表“%2”中插入单元格：位置超出工作表范围。</translation>
    </message>
    <message>
        <source>%1 cannot insert cells on sheet &quot;%2&quot;: the sheet is protected.</source>
        <translation>%1 无法在工作表“%2”中插入单元格：工作表受保护。</translation>
    </message>
    <message>
        <source>%1 cannot insert cells: a form control in %2 is linked to &quot;%3&quot;, which cannot be moved yet.</source>
        <translation>%1 无法插入单元格：%2 中的窗体控件链接到“%3”，暂时无法随之移动。</translation>
    </message>
    <message>
        <source>%1 cannot insert cells: moving the sheet&apos;s form controls is not supported.</source>
        <translation>%1 无法插入单元格：不支持移动工作表上的表单控件。</translation>
    </message>
    <message>
        <source>%1 cannot insert cells: that would split the %2 in %3 or push it off the sheet.</source>
        <translation>%1 无法插入单元格：这会拆分 %3 中的%2，或将其挤出工作表。</translation>
    </message>
    <message>
        <source>%1 cannot insert cells: the cell positions in its part %2 cannot be read.</source>
        <translation>%1 无法插入单元格：其部件 %2 中的单元格位置无法读取。</translation>
    </message>
    <message>
        <source>%1 cannot insert cells: they would push an object of %2 off the sheet.</source>
        <translation>%1 无法插入单元格：这会把 %2 中的对象移出工作表。</translation>
    </message>
    <message>
        <source>%1 cannot insert cells: they would push the comment on %2 in %3 off the sheet.</source>
        <translation>%1 无法插入单元格：这会把 %3 中 %2 的批注移出工作表。</translation>
    </message>
    <message>
        <source>%1 cannot insert cells: they would push the pivot table of %2 off the sheet.</source>
        <translation>%1 无法插入单元格：这会把 %2 的数据透视表移出工作表。</translation>
    </message>
    <message>
        <source>%1 cannot insert cells: they would push the source range of %2 off the sheet.</source>
        <translation>%1 无法插入单元格：这会把 %2 的源数据区域移出工作表。</translation>
    </message>
    <message>
        <source>%1 cannot insert cells: they would split the pivot table of %2.</source>
        <translation>%1 无法插入单元格：这会拆分 %2 的数据透视表。</translation>
    </message>
    <message>
        <source>%1 cannot insert columns on sheet &quot;%2&quot;: %3.</source>
        <translation>%1 无法在工作表“%2”中插入列：%3。</translation>
    </message>
    <message>
        <source>%1 cannot insert columns on sheet &quot;%2&quot;: moving cells with every reference to them is not supported yet.</source>
        <translation>%1 无法在工作表“%2”中插入列：暂不支持连同所有引用一起移动单元格。</translation>
    </message>
    <message>
        <source>%1 cannot insert rows on sheet &quot;%2&quot;: %3.</source>
        <translation>%1 无法在工作表“%2”中插入行：%3。</translation>
    </message>
    <message>
        <source>%1 cannot insert rows on sheet &quot;%2&quot;: moving cells with every reference to them is not supported yet.</source>
        <translation>%1 无法在工作表“%2”中插入行：暂不支持连同所有引用一起移动单元格。</translation>
    </message>
    <message>
        <source>%1 cannot make another sheet active: not supported for this format.</source>
        <translation>%1 无法激活其他工作表：此格式不支持。</translation>
    </message>
    <message>
        <source>%1 cannot make sheet &quot;%2&quot; active: it is hidden.</source>
        <translation>%1 无法激活工作表“%2”：该工作表已隐藏。</translation>
    </message>
    <message>
        <source>%1 cannot make sheet &quot;%2&quot; active: the workbook has no window record.</source>
        <translation>%1 无法激活工作表“%2”：工作簿没有窗口记录。</translation>
    </message>
    <message>
        <source>%1 cannot merge %2!%3: it meets the array formula in %4.</source>
        <translation>%1 无法合并 %2!%3：它与 %4 中的数组公式重叠。</translation>
    </message>
    <message>
        <source>%1 cannot merge %2!%3: it meets the table in %4.</source>
        <translation>%1 无法合并 %2!%3：它与 %4 中的表格重叠。</translation>
    </message>
    <message>
        <source>%1 cannot merge %2!%3: it would split the merged range %4.</source>
        <translation>%1 无法合并 %2!%3：这会拆分合并区域 %4。</translation>
    </message>
    <message>
        <source>%1 cannot merge %2!%3: the sheet holds a table.</source>
        <translation>%1 无法合并 %2!%3：该工作表含有表格。</translation>
    </message>
    <message>
        <source>%1 cannot merge %2!%3: the sheet is protected.</source>
        <translation>%1 无法合并 %2!%3：该工作表受保护。</translation>
    </message>
    <message>
        <source>%1 cannot merge cells on sheet &quot;%2&quot;: it has no cells.</source>
        <translation>%1 无法合并工作表“%2”中的单元格：该工作表没有单元格。</translation>
    </message>
    <message>
        <source>%1 cannot merge cells: Excel 5.0/95 workbooks keep no merged cells.</source>
        <translation>%1 无法合并单元格：Excel 5.0/95 工作簿不支持合并单元格。</translation>
    </message>
    <message>
        <source>%1 cannot merge cells: not supported for this format.</source>
        <translation>%1 无法合并单元格：此格式不支持。</translation>
    </message>
    <message>
        <source>%1 cannot store the formula for %2: it holds a control character.</source>
        <translation>%1 无法保存单元格 %2 的公式：公式中含有控制字符。</translation>
    </message>
    <message>
        <source>%1 cannot take a value on sheet &quot;%2&quot;: it is a chart sheet.</source>
        <translation>%1 的工作表“%2”是图表工作表，不能写入数值。</translation>
    </message>
    <message>
        <source>%1 does not exist.</source>
        <translation>%1 不存在。</translation>
    </message>
    <message>
        <source>%1 has no %2 stream.</source>
        <translation>%1 中没有 %2 数据流。</translation>
    </message>
    <message>
        <source>%1 has no cell at row %2, column %3.</source>
        <translation>%1 中没有第 %2 行第 %3 列的单元格。</translation>
    </message>
    <message>
        <source>%1 has no sheet number %2.</source>
        <translation>%1 中没有第 %2 个工作表。</translation>
    </message>
    <message>
        <source>%1 is a folder, not a workbook.</source>
        <translation>%1 是文件夹，不是工作簿。</translation>
    </message>
    <message>
        <source>%1 is an .xls workbook from Excel 4.0 or older (BIFF2–4), which is not supported.</source>
        <translation>%1 是 Excel 4.0 或更早版本的 .xls 工作簿，不支持此版本。</translation>
    </message>
    <message>
        <source>%1 is an XML file but not an Excel workbook (XML Spreadsheet 2003).</source>
        <translation>%1 是 XML 文件，但不是 Excel 工作簿（XML 电子表格 2003）。</translation>
    </message>
    <message>
        <source>%1 is an XML spreadsheet in an encoding other than UTF-8, which is not supported.</source>
        <translation>%1 是非 UTF-8 编码的 XML 电子表格，不支持此编码。</translation>
    </message>
    <message>
        <source>%1 is damaged: %2.</source>
        <translation>%1 已损坏：%2。</translation>
    </message>
    <message>
        <source>%1 is damaged: a record of its workbook stream is cut short.</source>
        <translation>%1 已损坏：工作簿数据中有一条记录不完整。</translation>
    </message>
    <message>
        <source>%1 is damaged: a record of its workbook stream is shorter than its content.</source>
        <translation>%1 已损坏：工作簿数据中有一条记录比其内容短。</translation>
    </message>
    <message>
        <source>%1 is damaged: a record of its workbook stream runs past the stream&apos;s end.</source>
        <translation>%1 已损坏：工作簿数据中有一条记录超出了数据末尾。</translation>
    </message>
    <message>
        <source>%1 is damaged: a sheet entry lies outside the workbook globals.</source>
        <translation>%1 已损坏：有一个工作表条目位于工作簿全局数据之外。</translation>
    </message>
    <message>
        <source>%1 is damaged: a sheet&apos;s index record is cut short.</source>
        <translation>%1 已损坏：有一个工作表的索引记录不完整。</translation>
    </message>
    <message>
        <source>%1 is damaged: a text in its workbook stream is cut short.</source>
        <translation>%1 已损坏：工作簿数据中有一段文本不完整。</translation>
    </message>
    <message>
        <source>%1 is damaged: it is not well-formed XML (%2 at byte %3).</source>
        <translation>%1 已损坏：内容不是格式正确的 XML（第 %3 字节处：%2）。</translation>
    </message>
    <message>
        <source>%1 is damaged: it is not well-formed XML.</source>
        <translation>%1 已损坏：内容不是格式正确的 XML。</translation>
    </message>
    <message>
        <source>%1 is damaged: its part %2 does not decompress.</source>
        <translation>%1 已损坏：部件 %2 无法解压。</translation>
    </message>
    <message>
        <source>%1 is damaged: its part %2 fails its checksum.</source>
        <translation>%1 已损坏：部件 %2 的校验和不符。</translation>
    </message>
    <message>
        <source>%1 is damaged: its part %2 has inconsistent sizes.</source>
        <translation>%1 已损坏：部件 %2 的大小前后不一致。</translation>
    </message>
    <message>
        <source>%1 is damaged: its part %2 holds no relationships.</source>
        <translation>%1 已损坏：其部件 %2 不含任何关系。</translation>
    </message>
    <message>
        <source>%1 is damaged: its part %2 is empty.</source>
        <translation>%1 已损坏：部件 %2 是空的。</translation>
    </message>
    <message>
        <source>%1 is damaged: its part %2 is missing.</source>
        <translation>%1 已损坏：缺少部件 %2。</translation>
    </message>
    <message>
        <source>%1 is damaged: its part %2 is not a style sheet.</source>
        <translation>%1 已损坏：其部件 %2 不是样式表。</translation>
    </message>
    <message>
        <source>%1 is damaged: its part %2 is not a table.</source>
        <translation>%1 已损坏：其部件 %2 不是表格。</translation>
    </message>
    <message>
        <source>%1 is damaged: its part %2 is not a valid worksheet (%3).</source>
        <translation>%1 已损坏：部件 %2 不是有效的工作表（%3）。</translation>
    </message>
    <message>
        <source>%1 is damaged: its part %2 is not well-formed XML (%3 at byte %4).</source>
        <translation>%1 已损坏：部件 %2 的内容格式错误（第 %4 字节处：%3）。</translation>
    </message>
    <message>
        <source>%1 is damaged: its part %2 is not well-formed XML.</source>
        <translation>%1 已损坏：部件 %2 的内容格式错误。</translation>
    </message>
    <message>
        <source>%1 is damaged: its part %2 lists no content types.</source>
        <translation>%1 已损坏：其部件 %2 未列出任何内容类型。</translation>
    </message>
    <message>
        <source>%1 is damaged: its shared string table holds more than its entries.</source>
        <translation>%1 已损坏：共享字符串表的内容多于其条目数。</translation>
    </message>
    <message>
        <source>%1 is damaged: its zip directory is invalid.</source>
        <translation>%1 已损坏：压缩包目录无效。</translation>
    </message>
    <message>
        <source>%1 is damaged: its zip64 directory is invalid.</source>
        <translation>%1 已损坏：压缩包的扩展目录无效。</translation>
    </message>
    <message>
        <source>%1 is damaged: its zip64 directory is missing.</source>
        <translation>%1 已损坏：缺少压缩包的扩展目录。</translation>
    </message>
    <message>
        <source>%1 is damaged: sheet &quot;%2&quot; has no part.</source>
        <translation>%1 已损坏：工作表“%2”没有对应的部件。</translation>
    </message>
    <message>
        <source>%1 is damaged: sheet &quot;%2&quot; is not listed in the workbook.</source>
        <translation>%1 已损坏：工作簿中没有列出工作表“%2”。</translation>
    </message>
    <message>
        <source>%1 is damaged: sheet &quot;%2&quot; lies inside the workbook globals.</source>
        <translation>%1 已损坏：工作表“%2”位于工作簿全局数据之中。</translation>
    </message>
    <message>
        <source>%1 is damaged: sheet &quot;%2&quot; runs into the next one.</source>
        <translation>%1 已损坏：工作表“%2”与下一个工作表重叠。</translation>
    </message>
    <message>
        <source>%1 is damaged: the workbook lists no sheets.</source>
        <translation>%1 已损坏：工作簿中没有列出任何工作表。</translation>
    </message>
    <message>
        <source>%1 is damaged: the zip archive is truncated or incomplete.</source>
        <translation>%1 已损坏：压缩包被截断或不完整。</translation>
    </message>
    <message>
        <source>%1 is damaged: the zip archive is truncated.</source>
        <translation>%1 已损坏：压缩包被截断。</translation>
    </message>
    <message>
        <source>%1 is damaged: two sheets share one place in the workbook stream.</source>
        <translation>%1 已损坏：两个工作表位于工作簿数据的同一位置。</translation>
    </message>
    <message>
        <source>%1 is larger than the file</source>
        <translation>%1大于整个文件</translation>
    </message>
    <message>
        <source>%1 is longer than its chain</source>
        <translation>%1长于其扇区链</translation>
    </message>
    <message>
        <source>%1 is not an Excel workbook (its main part is no spreadsheet).</source>
        <translation>%1 不是 Excel 工作簿（其主部件不是电子表格）。</translation>
    </message>
    <message>
        <source>%1 is not an Excel workbook (the package has no workbook part).</source>
        <translation>%1 不是 Excel 工作簿（文件中没有工作簿部件）。</translation>
    </message>
    <message>
        <source>%1 is not an Excel workbook.</source>
        <translation>%1 不是 Excel 工作簿。</translation>
    </message>
    <message>
        <source>%1 is not an XML spreadsheet (XML Spreadsheet 2003).</source>
        <translation>%1 不是 XML 电子表格（XML 电子表格 2003）。</translation>
    </message>
    <message>
        <source>%1 is not supported: its part %2 redefines namespace prefixes inside its rows.</source>
        <translation>%1 不受支持：其部件 %2 在行内重新定义了命名空间前缀。</translation>
    </message>
    <message>
        <source>%1 is open in another program (by %2) and was not saved: close it there and run again, or delete the lock file %3 if no program has it open any more.</source>
        <translation>%1 已在另一个程序中打开(用户: %2), 未保存: 请在那里关闭后再运行; 若已没有程序打开它, 请删除锁文件 %3。</translation>
    </message>
    <message>
        <source>%1 is open in another program and was not saved: close it there and run again, or delete the lock file %2 if no program has it open any more.</source>
        <translation>%1 已在另一个程序中打开, 未保存: 请在那里关闭后再运行; 若已没有程序打开它, 请删除锁文件 %2。</translation>
    </message>
    <message>
        <source>%1 is open in another program and was not saved: close it there and run again.</source>
        <translation>%1 已在另一个程序中打开, 未保存: 请在那里关闭后再运行。</translation>
    </message>
    <message>
        <source>%1 is password-protected.</source>
        <translation>%1 有密码保护。</translation>
    </message>
    <message>
        <source>%1 is refused: its part %2 has a document type declaration.</source>
        <translation>%1 被拒绝打开：部件 %2 含有文档类型声明。</translation>
    </message>
    <message>
        <source>%1 is refused: its part %2 is compressed more than %3:1 (a zip bomb?).</source>
        <translation>%1 被拒绝打开：部件 %2 的压缩比超过 %3:1（可能是恶意压缩文件）。</translation>
    </message>
    <message>
        <source>%1 is refused: its part %2 would inflate to more than 2 GiB.</source>
        <translation>%1 被拒绝打开：部件 %2 解压后将超过 2 GiB。</translation>
    </message>
    <message>
        <source>%1 is too large to open (over 4 GiB).</source>
        <translation>%1 太大，无法打开（超过 4 GiB）。</translation>
    </message>
    <message>
        <source>%1 is too large: its part %2 exceeds 4 GiB.</source>
        <translation>%1 太大：部件 %2 超过 4 GiB。</translation>
    </message>
    <message>
        <source>%1 lies past the end of the file</source>
        <translation>%1超出了文件末尾</translation>
    </message>
    <message>
        <source>%1 overlaps another structure</source>
        <translation>%1与其他结构重叠</translation>
    </message>
    <message>
        <source>%1 refuses the formula for %2!%3: formulas cannot be written into XML spreadsheets.</source>
        <translation>%1 拒绝写入 %2!%3 的公式：不能向 XML 电子表格写入公式。</translation>
    </message>
    <message>
        <source>%1 refuses the formula for %2: formulas cannot be written into .xls workbooks.</source>
        <translation>%1 拒绝写入 %2 的公式：不能向 .xls 工作簿写入公式。</translation>
    </message>
    <message>
        <source>%1 refuses the write to %2!%3: the cell is part of an array formula.</source>
        <translation>%1 拒绝写入 %2!%3：该单元格属于数组公式。</translation>
    </message>
    <message>
        <source>%1 refuses the write to %2!%3: the file&apos;s encoding %4 cannot hold the new text.</source>
        <translation>%1 拒绝写入 %2!%3：文件的编码 %4 无法容纳新内容。</translation>
    </message>
    <message>
        <source>%1 refuses the write to %2!%3: the row is one of a group of repeated rows.</source>
        <translation>%1 拒绝写入 %2!%3：该行属于一组重复行。</translation>
    </message>
    <message>
        <source>%1 refuses the write to %2!%3: the sheet is protected and the cell locked.</source>
        <translation>%1 拒绝写入 %2!%3：工作表受保护，该单元格已锁定。</translation>
    </message>
    <message>
        <source>%1 refuses the write to %2: an .xls sheet ends at row 65536 and column IV.</source>
        <translation>%1 拒绝写入 %2：.xls 工作表最多到第 65536 行、第 IV 列。</translation>
    </message>
    <message>
        <source>%1 refuses the write to %2: an Excel 95 cell holds at most 255 bytes of text.</source>
        <translation>%1 拒绝写入 %2：Excel 95 的单元格最多容纳 255 字节的文本。</translation>
    </message>
    <message>
        <source>%1 refuses the write to %2: an Excel 95 sheet ends at row 16384 and column IV.</source>
        <translation>%1 拒绝写入 %2：Excel 95 工作表最多到第 16384 行、第 IV 列。</translation>
    </message>
    <message>
        <source>%1 refuses the write to %2: the cell is part of an array formula.</source>
        <translation>%1 拒绝写入 %2：该单元格属于数组公式。</translation>
    </message>
    <message>
        <source>%1 refuses the write to %2: the sheet is protected and the cell locked.</source>
        <translation>%1 拒绝写入 %2：工作表受保护，该单元格已锁定。</translation>
    </message>
    <message>
        <source>%1 refuses the write to %2: the workbook&apos;s code page (%3) cannot hold its text.</source>
        <translation>%1 拒绝写入 %2：工作簿的代码页（%3）无法表示这段文本。</translation>
    </message>
    <message>
        <source>%1 uses a compression method this program cannot read (part %2).</source>
        <translation>%1 使用了本程序无法读取的压缩方式（部件 %2）。</translation>
    </message>
    <message>
        <source>%1 was changed by another program after it was read, so it was not saved; the other program&apos;s version is kept.</source>
        <translation>%1 在读取后被另一个程序修改, 因此未保存; 保留了另一个程序的版本。</translation>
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
        <source>Could not allocate memory</source>
        <translation>内存不足</translation>
    </message>
    <message>
        <source>Could not determine tag type</source>
        <translation>无法识别标记类型</translation>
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
        <source>Error parsing CDATA section</source>
        <translation>字符数据段有误</translation>
    </message>
    <message>
        <source>Error parsing PCDATA section</source>
        <translation>文本内容有误</translation>
    </message>
    <message>
        <source>Error parsing comment</source>
        <translation>注释有误</translation>
    </message>
    <message>
        <source>Error parsing document declaration/processing instruction</source>
        <translation>文档声明或处理指令有误</translation>
    </message>
    <message>
        <source>Error parsing document type declaration</source>
        <translation>文档类型声明有误</translation>
    </message>
    <message>
        <source>Error parsing element attribute</source>
        <translation>元素属性有误</translation>
    </message>
    <message>
        <source>Error parsing end element tag</source>
        <translation>结束标记有误</translation>
    </message>
    <message>
        <source>Error parsing start element tag</source>
        <translation>开始标记有误</translation>
    </message>
    <message>
        <source>Excel 5.0/95 workbooks are not supported for this</source>
        <translation>不支持对 Excel 5.0/95 工作簿执行此操作</translation>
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
        <source>Internal error occurred</source>
        <translation>发生内部错误</translation>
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
        <source>No document element found</source>
        <translation>找不到文档元素</translation>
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
        <source>Start-end tags mismatch</source>
        <translation>开始标记与结束标记不匹配</translation>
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
        <source>a DIFAT sector</source>
        <translation>一个扩展分配表扇区</translation>
    </message>
    <message>
        <source>a FAT sector</source>
        <translation>一个分配表扇区</translation>
    </message>
    <message>
        <source>a bad cell reference</source>
        <translation>单元格引用错误</translation>
    </message>
    <message>
        <source>a cell format is cut short</source>
        <translation>有一个单元格格式不完整</translation>
    </message>
    <message>
        <source>a cell lies beyond column IV</source>
        <translation>有单元格超出了第 IV 列</translation>
    </message>
    <message>
        <source>a cell outside a row</source>
        <translation>有单元格不在任何行中</translation>
    </message>
    <message>
        <source>a cell record is cut short</source>
        <translation>有一条单元格记录不完整</translation>
    </message>
    <message>
        <source>a control or linked picture may name one of them</source>
        <translation>某个控件或链接图片可能引用了其中的名称</translation>
    </message>
    <message>
        <source>a data table (what-if analysis) is not moved</source>
        <translation>模拟运算表（假设分析）无法随之移动</translation>
    </message>
    <message>
        <source>a defined name holds a reference relative to the cell where it is used</source>
        <translation>某个定义的名称含有相对于其使用位置的引用</translation>
    </message>
    <message>
        <source>a defined name runs over several records</source>
        <translation>某个定义的名称跨越了多条记录</translation>
    </message>
    <message>
        <source>a formula holds a token the engine does not read</source>
        <translation>某个公式含有本程序无法读取的标记</translation>
    </message>
    <message>
        <source>a formula keeps a cached area of the moved sheet</source>
        <translation>某个公式保存了被移动工作表中区域的缓存</translation>
    </message>
    <message>
        <source>a formula record is cut short</source>
        <translation>有一条公式记录不完整</translation>
    </message>
    <message>
        <source>a linked or embedded object on the sheet is not moved</source>
        <translation>工作表上的链接或嵌入对象无法随之移动</translation>
    </message>
    <message>
        <source>a malformed cell</source>
        <translation>单元格格式错误</translation>
    </message>
    <message>
        <source>a malformed row</source>
        <translation>行格式错误</translation>
    </message>
    <message>
        <source>a pivot table or data consolidation on the sheet is not moved</source>
        <translation>工作表上的数据透视表或合并计算无法随之移动</translation>
    </message>
    <message>
        <source>a record of type 0x%1 may name one of them</source>
        <translation>某条类型为 0x%1 的记录可能引用了其中的名称</translation>
    </message>
    <message>
        <source>a record of type 0x%1 on the sheet is not moved</source>
        <translation>工作表上类型为 0x%1 的记录无法随之移动</translation>
    </message>
    <message>
        <source>a record would grow past the size a record can hold</source>
        <translation>某条记录将超出记录所能容纳的大小</translation>
    </message>
    <message>
        <source>a row inside a row</source>
        <translation>行中嵌套了行</translation>
    </message>
    <message>
        <source>a row record is cut short</source>
        <translation>有一条行记录不完整</translation>
    </message>
    <message>
        <source>a shape would be pushed off the sheet</source>
        <translation>某个图形将被挤出工作表</translation>
    </message>
    <message>
        <source>a sheet does not start with a BOF record</source>
        <translation>有一个工作表的开头不正确</translation>
    </message>
    <message>
        <source>a sheet entry is cut short</source>
        <translation>有一个工作表条目不完整</translation>
    </message>
    <message>
        <source>a sheet has no end</source>
        <translation>有一个工作表没有结尾</translation>
    </message>
    <message>
        <source>a sheet&apos;s BOF record has another version (%1) than its workbook</source>
        <translation>有一个工作表的 BOF 记录版本 (%1) 与工作簿不同</translation>
    </message>
    <message>
        <source>a table on the sheet is not moved</source>
        <translation>工作表上的表格无法随之移动</translation>
    </message>
    <message>
        <source>an .xls sheet ends at row 65536 and column IV</source>
        <translation>.xls 工作表止于第 65536 行和 IV 列</translation>
    </message>
    <message>
        <source>an autofilter moves with entire rows only</source>
        <translation>自动筛选只能随整行移动</translation>
    </message>
    <message>
        <source>an autofilter on the sheet is not moved</source>
        <translation>工作表上的自动筛选无法随之移动</translation>
    </message>
    <message>
        <source>an object on the sheet cannot be read</source>
        <translation>无法读取工作表上的某个对象</translation>
    </message>
    <message>
        <source>an unclosed row</source>
        <translation>有一行没有结束</translation>
    </message>
    <message>
        <source>cells out of order</source>
        <translation>单元格顺序错乱</translation>
    </message>
    <message>
        <source>cells that are not empty would be pushed off the sheet</source>
        <translation>非空单元格将被挤出工作表</translation>
    </message>
    <message>
        <source>conditional format</source>
        <translation>条件格式</translation>
    </message>
    <message>
        <source>conditional formats of Excel 2007 and later are not moved</source>
        <translation>Excel 2007 及更高版本的条件格式无法随之移动</translation>
    </message>
    <message>
        <source>data validation</source>
        <translation>数据验证</translation>
    </message>
    <message>
        <source>filter</source>
        <translation>筛选</translation>
    </message>
    <message>
        <source>form controls on the sheet are not moved</source>
        <translation>工作表上的窗体控件无法随之移动</translation>
    </message>
    <message>
        <source>it cannot be read</source>
        <translation>该副本无法读取</translation>
    </message>
    <message>
        <source>it declares a document type</source>
        <translation>其中声明了文档类型</translation>
    </message>
    <message>
        <source>it does not hold the same sheets</source>
        <translation>该副本包含的工作表不同</translation>
    </message>
    <message>
        <source>it is not a worksheet</source>
        <translation>它不是工作表</translation>
    </message>
    <message>
        <source>its DIFAT loops</source>
        <translation>扩展分配表形成了循环</translation>
    </message>
    <message>
        <source>its DIFAT runs past the end of the file</source>
        <translation>扩展分配表超出了文件末尾</translation>
    </message>
    <message>
        <source>its FAT runs past the end of the file</source>
        <translation>分配表超出了文件末尾</translation>
    </message>
    <message>
        <source>its compound file directory loops</source>
        <translation>文件目录形成了循环</translation>
    </message>
    <message>
        <source>its compound file directory refers to an entry out of range</source>
        <translation>文件目录引用了不存在的条目</translation>
    </message>
    <message>
        <source>its compound file directory refers to an unused entry</source>
        <translation>文件目录引用了未使用的条目</translation>
    </message>
    <message>
        <source>its compound file has no FAT</source>
        <translation>文件没有分配表</translation>
    </message>
    <message>
        <source>its compound file has no directory</source>
        <translation>文件没有目录</translation>
    </message>
    <message>
        <source>its compound file has no root entry</source>
        <translation>文件没有根条目</translation>
    </message>
    <message>
        <source>its compound file header has an unknown mini sector size</source>
        <translation>文件头中的小扇区大小未知</translation>
    </message>
    <message>
        <source>its compound file header has an unknown version or sector size</source>
        <translation>文件头中的版本或扇区大小未知</translation>
    </message>
    <message>
        <source>its compound file header is missing or truncated</source>
        <translation>文件头缺失或不完整</translation>
    </message>
    <message>
        <source>its compound file is truncated</source>
        <translation>文件被截断</translation>
    </message>
    <message>
        <source>its list of sheet references runs over several records</source>
        <translation>其工作表引用列表跨越了多条记录</translation>
    </message>
    <message>
        <source>its mini stream is longer than its chain</source>
        <translation>小数据流长于其扇区链</translation>
    </message>
    <message>
        <source>its workbook globals have no end</source>
        <translation>工作簿全局数据没有结尾</translation>
    </message>
    <message>
        <source>its workbook stream does not start with a BOF record</source>
        <translation>工作簿数据的开头不正确</translation>
    </message>
    <message>
        <source>its workbook stream does not start with the workbook globals</source>
        <translation>工作簿数据不是以工作簿全局数据开头</translation>
    </message>
    <message>
        <source>its workbook stream has an unknown version (%1)</source>
        <translation>其工作簿数据的版本未知（%1）</translation>
    </message>
    <message>
        <source>merged range</source>
        <translation>合并区域</translation>
    </message>
    <message>
        <source>no sheetData</source>
        <translation>缺少单元格数据</translation>
    </message>
    <message>
        <source>no worksheet element</source>
        <translation>缺少工作表元素</translation>
    </message>
    <message>
        <source>range</source>
        <translation>区域</translation>
    </message>
    <message>
        <source>rows out of order</source>
        <translation>行顺序错乱</translation>
    </message>
    <message>
        <source>scenarios on the sheet are not moved</source>
        <translation>工作表上的方案无法随之移动</translation>
    </message>
    <message>
        <source>sheet &quot;%1&quot; lists a cell of row %2 out of order</source>
        <translation>工作表“%1”第 %2 行的单元格顺序错乱</translation>
    </message>
    <message>
        <source>sheet &quot;%1&quot; lists row %2 out of order</source>
        <translation>工作表“%1”的第 %2 行顺序错乱</translation>
    </message>
    <message>
        <source>sheet %1 lies past the end of the workbook stream</source>
        <translation>第 %1 个工作表位于工作簿数据末尾之后</translation>
    </message>
    <message>
        <source>stream &quot;%1&quot;</source>
        <translation>数据流“%1”</translation>
    </message>
    <message>
        <source>system error %1</source>
        <translation>系统错误 %1</translation>
    </message>
    <message>
        <source>table</source>
        <translation>表格</translation>
    </message>
    <message>
        <source>the array formula in %1 would be split</source>
        <translation>%1 中的数组公式将被拆分</translation>
    </message>
    <message>
        <source>the chain of %1 crosses another</source>
        <translation>%1的扇区链与其他链交叉</translation>
    </message>
    <message>
        <source>the chain of %1 loops</source>
        <translation>%1的扇区链形成了循环</translation>
    </message>
    <message>
        <source>the chain of %1 runs past the end of the file</source>
        <translation>%1的扇区链超出了文件末尾</translation>
    </message>
    <message>
        <source>the directory</source>
        <translation>目录</translation>
    </message>
    <message>
        <source>the drawing records of the sheet cannot be read</source>
        <translation>无法读取工作表的绘图记录</translation>
    </message>
    <message>
        <source>the macro sheet &quot;%1&quot; is not carried along</source>
        <translation>宏表“%1”无法随之更新</translation>
    </message>
    <message>
        <source>the merged range %1 would be split</source>
        <translation>合并区域 %1 将被拆分</translation>
    </message>
    <message>
        <source>the mini FAT</source>
        <translation>小分配表</translation>
    </message>
    <message>
        <source>the mini stream</source>
        <translation>小数据流</translation>
    </message>
    <message>
        <source>the sheet is protected</source>
        <translation>工作表受保护</translation>
    </message>
    <message>
        <source>the workbook lists no sheets</source>
        <translation>工作簿中没有列出任何工作表</translation>
    </message>
    <message>
        <source>unexpected end</source>
        <translation>意外结束</translation>
    </message>
    <message>
        <source>unterminated tag</source>
        <translation>标记没有结束</translation>
    </message>
</context>
</TS>
