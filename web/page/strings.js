// Every text of the page's own, in Japanese and in English; the report's texts
// are the core's. A text is a template whose {names} are filled in, or, where a
// count decides the words, one template for each plural form. Values from
// outside the page (file names, IDs) are set apart in <bdi>, commands and the
// log's own words in <code>, where the names in a command are set apart too.
const kTexts = {
  ja: {
    "page.title": "bdtally：掲示板の書き込み集計",
    "page.lead": "掲示板のログから、誰がいつどれだけ書き込んだかを集計します。ログはお使いのブラウザの中だけで読み、どこにも送りません。",
    "language.other": "English",
    "choose.title": "ログを選ぶ",
    "drop.hint": "掲示板のログ（.LOG）をここにドロップするか、ボタンで選んでください。",
    "drop.hint-touch": "掲示板のログ（.LOG）をボタンで選んでください。",
    "drop.choose": "ログファイルを選ぶ",
    "drop.joined": "複数のログは、下の順に、それぞれ EOF（0x1A）までをつないで一つのログとして読みます。",
    "order.list": "読む順に並べたファイル",
    "order.up": "上へ",
    "order.up.label": "上へ：{name} を先に読む",
    "order.down": "下へ",
    "order.down.label": "下へ：{name} を後に読む",
    "run.progress": "読んだバイト数",
    "run.stop": "中止",
    "run.count": "{count} 件",
    "status.idle": "ログを選ぶかドロップすると集計が始まります。",
    "status.idle-touch": "ログを選ぶと集計が始まります。",
    "status.stopped-kept": "{count} 件まで読んで中止しました。表示は前の集計のままです。",
    "status.failed-kept": "集計できませんでした（表示は前の集計のままです）：{reason}",
    "status.changed": "選んだ後でファイルが変わったか、なくなりました。ファイルを選び直してください。表示は前の集計のままです。",
    "status.reading-one": "{name} を読んでいます…",
    "status.reading-many": "{count} 個のファイルを読んでいます…",
    "status.reading-period": "{from}～{to}の書き込みを読んでいます…",
    "status.reading-month": "{month}の書き込みを読んでいます…",
    "status.done": "完了：投稿者 {posters} 人、書き込み {messages} 件（{seconds} 秒）",
    "status.stopped": "{count} 件まで読んで中止しました。集計結果はありません。",
    "status.failed": "集計できませんでした：{reason}",
    "status.read-error": "読み込みエラー：最後まで読めないファイルがありました。集計結果は読めたところまでのものです。",
    "status.folder": "フォルダーはログとして読めません。",
    "status.nothing": "書き込みが 1 件も見つからなかったため、何も集計していません（理由は下のとおりです）。",
    "error.memory": "メモリーが足りません（ツールでは \"Too few memory.\"）。",
    "note.empty": "{name} は空のファイルです。",
    "note.packed": "{name} は {what}のようです。ログではありません。展開して、中のログを選んでください。",
    "note.not-a-log": "{name} は {what}のようです。ログではありません。",
    "note.utf8": "{name} は Shift_JIS ではなく UTF-8 で書かれているようです。このまま読むと HN などの日本語が文字化けします。Shift_JIS に変換してから選び直してください：{command}　Windows PowerShell では：{powershell}",
    "note.utf16": "{name} は Shift_JIS ではなく UTF-16 で書かれているようです。このままでは書き込みを読み取れません。Shift_JIS に変換してから選び直してください：{command}　Windows PowerShell では：{powershell}",
    "note.cr-only": "{name} は行末が CR だけなので、全体が 1 行として読まれ、書き込みを一つも見つけられません。行末を LF に直してから選び直してください：{command}　Windows PowerShell では：{powershell}",
    "note.folder": "{name} はフォルダーです。中のログファイルを選ぶか、ドロップしてください。",
    "note.unreadable": "{name} を最後まで読めませんでした（選んだ後で変わったか、なくなったか、開けないファイルです）。集計結果は、それまでに読めた分だけのものです。ファイルを選び直すと読み直せます。ツールならここで \"Read error.\" と表示されます。",
    "note.early-end": "{name} は先頭から {at} バイトの後に EOF（0x1A）があり、そこまでをログとして読みました。その後ろの {after} バイトは読んでいません。",
    "note.restart": "{names} で書き込み番号が 1 に戻っています。ツールの読み方どおり、経過日数、1日平均、「ボードの歴史」は、その 1 番の書き込みから数え直しになります。集計開始日は、最も古い日付のままです。",
    "note.no-messages": "書き込みが 1 件も見つかりません（{message}、{time}、{subject} の 3 行がそろったヘッダーがありません）。下は、このようなログに対してツールが書く集計結果です。",
    "note.period-empty": "この期間の書き込みはありません。",
    "note.left-out-no-month": "{count} 件は、日付の月が 0 か 13 以上、または年が 1951～2050 年の外で、どの月にも入らないため、期間の集計に入っていません。",
    "note.outside-months": "{count} 件は、日付の月が 1～12 の範囲外か、年が 1951～2050 年の外にあるため、月別のグラフに入っていません。",
    "note.outside-hours": "{count} 件は、時刻が 0～23 時の範囲外のため、時間別の集計に入っていません。",
    "note.full-table": "投稿者の表が上限の {most} 人に達した後に初めて現れた投稿者の書き込み {count} 件は、書き込み数には数えますが、順位には入りません。",
    "kind.gzip": "gzip で圧縮されたファイル",
    "kind.zip": "ZIP 書庫",
    "kind.bzip2": "bzip2 で圧縮されたファイル",
    "kind.xz": "xz で圧縮されたファイル",
    "kind.zstd": "zstd で圧縮されたファイル",
    "kind.7z": "7-Zip 書庫",
    "kind.rar": "RAR 書庫",
    "kind.lha": "LZH 書庫",
    "kind.png": "PNG 画像",
    "kind.jpeg": "JPEG 画像",
    "kind.gif": "GIF 画像",
    "kind.pdf": "PDF ファイル",
    "period.preset": "期間",
    "period.preset.whole": "ログ全体",
    "period.preset.last-12": "直近 12 か月（{from}～{to}）",
    "period.preset.year": "{year}年",
    "period.preset.chosen": "選んだ期間（{from}～{to}）",
    "period.preset.chosen-one": "選んだ月（{month}）",
    "period.from": "開始月",
    "period.to": "終了月",
    "period.example": "例：2001年3月",
    "period.forms": "月はこのどの書き方でも入力できます：{forms}（97/05 はログの書き方）。",
    "period.forms.list": "2001-03、2001年3月、97/05、平成9年5月、H9.5、令和元年、May 1997",
    "period.pick-from": "開始月を一覧から選ぶ",
    "period.pick-to": "終了月を一覧から選ぶ",
    "period.picker.from": "開始月を選ぶ",
    "period.picker.to": "終了月を選ぶ",
    "period.picker.previous": "前の年",
    "period.picker.next": "次の年",
    "period.not-a-month": "「{text}」は月として読めません。2001-03、2001年3月、97/05、平成9年5月、H9.5、令和元年、May 1997 のように入力してください。",
    "period.outside": "「{text}」は数えられる月（{first}～{last}）の外です。",
    "period.window": "{first}～{last}の月を選べます。",
    "period.clear": "ログ全体に戻す",
    "period.whole": "ログ全体を表示しています。",
    "period.shown": "{from}～{to}の書き込みだけを表示しています。",
    "period.shown-one": "{month}の書き込みだけを表示しています。",
    "glance.title": "概要",
    "glance.messages": "書き込み数",
    "glance.posters": "投稿者数",
    "glance.period": "集計期間",
    "glance.days": "経過日数",
    "glance.per-day": "1日平均",
    "glance.before": "その前の {count} か月（{from}～{to}）と比べて：書き込み数 {messages}、新しい投稿者 {fresh}",
    "glance.before-none": "この期間の前の {count} か月は、ログの最初の月より前にかかるため、比べられません。",
    "heatmap.title": "曜日別・時間別の書き込み数",
    "heatmap.caption": "右端と下端の数は各行・各列の合計で、掲示板全体の図では集計結果の「書き込み内訳」と同じ数になります。",
    "heatmap.cell": "{weekday}曜 {hour}時台：{count} 件",
    "heatmap.scale": "1 マスの書き込み数",
    "ranking.title": "書き込み数の上位 {count} 人",
    "ranking.title-all": "投稿者 {count} 人全員の書き込み数",
    "ranking.size": "表示する人数",
    "ranking.size.option": "{count} 人",
    "ranking.caption": "棒をクリック（タップ）すると、その投稿者の曜日別・時間別と月別の書き込み数を表示します。",
    "ranking.new": "新規",
    "ranking.replies": "返信",
    "ranking.bar": "{label} {count} 件（新規 {fresh} 件、返信 {replies} 件）",
    "ranking.whole-name": "（{name}）",
    "months.title": "月別の書き込み数",
    "months.caption": "月をクリックするとその月だけを、Shift を押しながらクリックすると開始月からその月までを表示します。",
    "months.caption-touch": "月をタップするとその月だけを表示します。続けて別の月をタップすると、前にタップした月からその月までを表示します。",
    "months.most": "最多：{count} 件",
    "months.bar": "{month}：{count} 件",
    "months.bar-part": "{month}：{count} 件（{part}）",
    "months.part-from": "{from}日から",
    "months.part-to": "{to}日まで",
    "months.part-both": "{from}日から{to}日まで",
    "days.title": "日別の書き込み数",
    "days.caption": "3 か月までのログや期間では、日ごとの書き込み数を表示します。",
    "days.most": "最多：{count} 件",
    "days.bar": "{date}：{count} 件",
    "board-posters.title": "月別の投稿者数",
    "board-posters.caption": "書き込んだ投稿者はその月に 1 回以上書き込んだ人の数、新しい投稿者はログ全体での初書き日がその月の人の数です。",
    "board-posters.active": "書き込んだ投稿者",
    "board-posters.new": "新しい投稿者",
    "board-posters.most": "最多：{count} 人",
    "board-posters.bar": "{month}：書き込んだ投稿者 {active} 人、うち新しい投稿者 {fresh} 人",
    "posters.title": "すべての投稿者",
    "posters.filter": "ID か HN で絞り込む",
    "posters.scroll": "投稿者の表",
    "posters.per-page": "1 ページの行数",
    "posters.page": "ページ",
    "posters.pages": "／{pages}",
    "posters.rank": "順位",
    "posters.rank-go": "表で見る",
    "posters.rank-missing": "{place}位の投稿者は、いまの表にはありません。",
    "posters.csv": "投稿者の一覧を CSV で保存（UTF-8）",
    "posters.previous": "前のページ",
    "posters.next": "次のページ",
    "posters.rows": "{from}～{to} 人目（該当 {count} 人／全 {all} 人）",
    "posters.rows-all": "{from}～{to} 人目（全 {all} 人）",
    "posters.none": "該当する投稿者はいません。",
    "posters.empty-id": "（ID なし）",
    "posters.place": "順位",
    "posters.place.title": "順位で並べ替え",
    "posters.id": "ID",
    "posters.id.title": "ID で並べ替え",
    "posters.hn": "HN",
    "posters.hn.title": "HN で並べ替え",
    "posters.posts": "書き込み数",
    "posters.posts.title": "書き込み数で並べ替え",
    "posters.fresh": "新規",
    "posters.fresh.title": "新規の書き込み数で並べ替え",
    "posters.replies": "返信",
    "posters.replies.title": "返信数で並べ替え",
    "posters.share": "返信率",
    "posters.share.title": "返信率で並べ替え",
    "posters.first": "初書き日",
    "posters.first.title": "初書き日で並べ替え",
    "posters.days": "経過日数",
    "posters.days.title": "経過日数で並べ替え",
    "posters.perDay": "1日平均",
    "posters.perDay.title": "1日平均で並べ替え",
    "poster.place": "{place}位",
    "poster.messages": "書き込み数",
    "poster.new": "新規",
    "poster.replies": "返信",
    "poster.share": "返信率",
    "poster.first": "初書き日",
    "poster.per-day": "1日平均",
    // The messages' lengths: the bytes of their bodies.
    "posters.bytes": "総バイト数",
    "posters.bytes.title": "本文の総バイト数で並べ替え",
    "posters.average": "平均バイト数",
    "posters.average.title": "1件あたりの本文の平均バイト数で並べ替え",
    "poster.bytes": "本文の総バイト数",
    "poster.average": "1件あたりの平均バイト数",
    "lengths.title": "長さ別の書き込み数",
    "lengths.caption": "長さは本文のバイト数です。本文はヘッダー 3 行の次の行から次のヘッダーの前の行まで（最後の書き込みはログの終わりまで）で、改行（LF）は 1 バイト、CR は数えず、全角文字は 2 バイトと数えます。",
    "lengths.empty": "本文なし（0 バイト）",
    "lengths.range": "{from}～{to} バイト",
    "lengths.from": "{from} バイト以上",
    "lengths.most": "最多：{count} 件",
    "lengths.bar": "{label}：{count} 件",
    "longest.title": "本文の長い書き込み",
    "longest.caption": "本文のバイト数の多い順に {count} 件。同じ長さのときは、ログで先にある書き込みを上にしています。",
    "longest.place": "順位",
    "longest.number": "番号",
    "longest.date": "日付",
    "longest.poster": "投稿者",
    "longest.subject": "件名",
    "longest.length": "バイト数",
    "longest.no-subject": "（件名なし）",
    "longest.scroll": "本文の長い書き込みの表",
    "poster.heatmap": "この投稿者の曜日別・時間別の書き込み数",
    "poster.months": "この投稿者の月別の書き込み数",
    "poster.progress": "月別の件数を数えるために読んだバイト数",
    "poster.months-counting": "月別の件数を数えるため、ファイルをもう一度読んでいます…",
    "poster.months-done": "",
    "poster.months-stopped": "月別の集計は中止しました。",
    "poster.months-failed": "月別の件数を数えられませんでした：{reason}",
    "poster.months-changed": "集計の後でファイルが変わったか、なくなったため、この投稿者の月別の件数は数えられません。ファイルを選び直してください。",
    "poster.months-again": "もう一度数える",
    "poster.months-outside": "{count} 件は、日付がどの月にも当てはまらないため、グラフに入っていません。",
    "poster.heatmap-picture": "{name} の曜日別・時間別の書き込み数",
    "poster.months-picture": "{name} の月別の書き込み数",
    "picture.save": "画像で保存：",
    "picture.title": "画像のタイトル",
    "picture.failed": "画像を作れませんでした：{reason}",
    "summary.save": "概要の画像（数値、曜日別・時間別、上位の投稿者）を保存：",
    "picture.svg": "SVG で保存",
    "picture.png": "PNG（2 倍の解像度）で保存",
    "picture.period": "{from}～{to}",
    "picture.no-period": "書き込みなし",
    "picture.joined": "{count} 個のログ",
    "publish.save": "Webページとして保存",
    "publish.about": "概要・グラフ・全投稿者の順位表・返信の多い話題の一覧・集計結果を、ひとつの HTML ファイルにまとめて保存します。掲示板のホームページに載せたり、メンバーに送ったりできます（スクリプトは含まず、外から何も読み込みません）。",
    "publish.save-poster": "この投稿者の集計を Webページとして保存",
    "publish.title": "{title}：書き込み集計",
    "publish.poster-title": "{name}：{title} の書き込み集計",
    "publish.poster-period": "{title}：{period}",
    "publish.ranking-table": "全投稿者の順位（{count} 人）",
    "publish.topics-table": "返信の多い話題 {count} 件の一覧",
    "publish.poster-row": "集計結果の行",
    "publish.poster-figures": "この投稿者の数値",
    "publish.made": "bdtally で掲示板のログから集計しました。",
    "report.title": "集計結果",
    "report.label": "集計結果",
    "report.sjis": "集計結果を保存（Shift_JIS、CR LF、ツールと同じ）",
    "report.utf8": "UTF-8 で保存",
    "report.whole": "全体を表示",
    "report.font": "お使いのブラウザの等幅フォントでは全角文字が半角 2 文字分の幅にならないため、集計結果の桁がそろいません。日本語の等幅フォントを入れてください（Debian なら fonts-noto-cjk か fonts-ipafont-gothic）。",
    "read.title": "読んだファイル",
    "read.file": "ファイル",
    "read.size": "サイズ",
    "read.read": "ログとして読んだ分",
    "read.all": "{count} バイト（EOF なし）",
    "read.end-mark": "{count} バイトと EOF（0x1A）",
    "read.early-end": "{count} バイトと EOF（0x1A）。その後ろの {after} バイトは読んでいません",
    "read.cut": "{count} バイトまで（その先は読めませんでした）",
    "bytes.unit": "{count} バイト",
    // The topics: the chart, the table of every topic, the posters' openers.
    "topics.title": "返信の多い話題 上位 {count} 件",
    "topics.title-all": "話題 {count} 件すべての返信数",
    "topics.size": "表示する件数",
    "topics.size.option": "{count} 件",
    "topics.caption": "件名の先頭の「Re:」「RE:」「Re^2:」「Re>」「Ｒｅ：」などの返信の印（続けて書かれたものも）と前後の空白を除いた件名が同じ書き込みを、一つの話題として数えます。始めた人は、その件名に返信の印を付けずに最初に書き込んだ投稿者です。返信数が同じなら書き込み数の多い順、それも同じならログに先に現れた順に並べます。",
    "topics.replies": "返信",
    "topics.bar": "{label}：返信 {replies} 件、書き込み {messages} 件、投稿者 {posters}、始めた人 {opener}、{first}～{last}",
    "topics.whole-subject": "（件名：{subject}）",
    "topics.unknown": "不明",
    "topics.posters-count": "{count} 人",
    "topics.posters-at-least": "{count} 人以上",
    "topics.empty": "（件名なし）",
    "topics.without-subject": "件名のない書き込み {count} 件は、どの話題にも数えていません。",
    "topics.beyond-table": "話題の表が上限の {most} 件に達した後に現れた件名の書き込み {count} 件は、どの話題にも数えていません。",
    "topics.pairs-full": "投稿者数を数える表が一杯になったため、「以上」とある話題の投稿者数は実際より少ないことがあります。",
    "topics.table-title": "すべての話題",
    "topics.filter": "件名か始めた人の ID・HN で絞り込む",
    "topics.scroll": "話題の表",
    "topics.previous": "前のページ",
    "topics.next": "次のページ",
    "topics.rows": "{from}～{to} 件目（該当 {count} 件／全 {all} 件）",
    "topics.rows-all": "{from}～{to} 件目（全 {all} 件）",
    "topics.none": "該当する話題はありません。",
    "topics.csv": "話題の一覧を CSV で保存（UTF-8）",
    "topics.place": "順位",
    "topics.place.title": "返信の多い順で並べ替え",
    "topics.subject": "件名",
    "topics.subject.title": "件名で並べ替え",
    "topics.opener": "始めた人",
    "topics.opener.title": "始めた人で並べ替え",
    "topics.opener-id": "始めた人の ID",
    "topics.opener-hn": "始めた人の HN",
    "topics.first": "開始日",
    "topics.first.title": "開始日で並べ替え",
    "topics.last": "最終書き込み日",
    "topics.last.title": "最終書き込み日で並べ替え",
    "topics.messages": "書き込み数",
    "topics.messages.title": "書き込み数で並べ替え",
    "topics.replies-column": "返信数",
    "topics.replies-column.title": "返信数で並べ替え",
    "topics.posters": "投稿者数",
    "topics.posters.title": "投稿者数で並べ替え",
    "posters.opened": "始めた話題",
    "posters.opened.title": "始めた話題の数で並べ替え",
    "posters.drawn": "話題への返信",
    "posters.drawn.title": "始めた話題についた返信の数で並べ替え",
    "poster.opened": "始めた話題",
    "poster.drawn": "始めた話題への返信",
  },
  en: {
    "page.title": "bdtally: who wrote how much and when on a board",
    "page.lead": "Who wrote how much and when on a board, from its message logs. The logs are read on this device and never leave it.",
    "language.other": "日本語",
    "choose.title": "Choose the logs",
    "drop.hint": "Drop board logs (.LOG) here, or choose them with the button.",
    "drop.hint-touch": "Choose board logs (.LOG) with the button.",
    "drop.choose": "Choose log files",
    "drop.joined": "Several logs are read as one, in the order shown, each up to its EOF (0x1A).",
    "order.list": "Files, in the order they are read",
    "order.up": "Up",
    "order.up.label": "Up: read {name} earlier",
    "order.down": "Down",
    "order.down.label": "Down: read {name} later",
    "run.progress": "Bytes read",
    "run.stop": "Stop",
    "run.count": { one: "{count} message", other: "{count} messages" },
    "status.idle": "Choose or drop a log to begin.",
    "status.idle-touch": "Choose a log to begin.",
    "status.stopped-kept": { one: "Stopped after {count} message; what is shown is as it was before.",
      other: "Stopped after {count} messages; what is shown is as it was before." },
    "status.failed-kept": "The run failed, and what is shown is as it was before: {reason}",
    "status.changed": "A file has changed or is gone since it was chosen: choose the files again. What is shown is as it was before.",
    "status.reading-one": "Reading {name}…",
    "status.reading-many": "Reading {count} files…",
    "status.reading-period": "Reading the messages of {from} to {to}…",
    "status.reading-month": "Reading the messages of {month}…",
    "status.done": "Done: {messages|# message|# messages} by {posters|# poster|# posters}, read in {seconds} s.",
    "status.stopped": { one: "Stopped after {count} message; no report was made.",
      other: "Stopped after {count} messages; no report was made." },
    "status.failed": "The run failed: {reason}",
    "status.read-error": "Read error: a file could not be read to its end; the report counts what was read.",
    "status.folder": "A folder cannot be read as a log.",
    "status.nothing": "Nothing was counted: not one message was found (see below for why).",
    "error.memory": "not enough memory (the tool says \"Too few memory.\").",
    "note.empty": "{name} is empty.",
    "note.packed": "{name} looks like {what}, not a log: unpack it first and choose the log inside.",
    "note.not-a-log": "{name} looks like {what}, not a log.",
    "note.utf8": "{name} looks like UTF-8, not Shift_JIS: read as it is, its handle names and other Japanese text come out garbled. Convert it to Shift_JIS first: {command} or, in Windows PowerShell: {powershell}",
    "note.utf16": "{name} looks like UTF-16, not Shift_JIS: as it is, no message can be read from it. Convert it to Shift_JIS first: {command} or, in Windows PowerShell: {powershell}",
    "note.cr-only": "{name} has lines that end in CR alone, so it reads as one long line and no message can be found in it. Turn its line ends into LF first: {command} or, in Windows PowerShell: {powershell}",
    "note.folder": "{name} is a folder: drop or choose the log files in it.",
    "note.unreadable": "{name} could not be read to its end (it has changed or is gone since it was chosen, or cannot be opened): the report counts what was read before. Choose the file again to read it whole. The tool says \"Read error.\" here.",
    "note.early-end": "{name} has an EOF (0x1A) after {at|# byte|# bytes} and was read up to it: {after|the byte after it was|the # bytes after it were} not read.",
    "note.restart": "Message numbers start again at 1 in {names}. As the tool reads the log, the days, the per-day figures and the board history begin again at that message 1; the period still starts at the oldest date.",
    "note.no-messages": "No message was found: no header block of the three lines {message}, {time} and {subject}. Below is the report the tool writes for such a log.",
    "note.period-empty": "No message is dated in this period.",
    "note.left-out-no-month": { one: "{count} message is dated in no month (its month is 0 or over 12, or its year outside 1951 to 2050), so it is in no period and was left out.", other: "{count} messages are dated in no month (their month is 0 or over 12, or their year outside 1951 to 2050), so they are in no period and were left out." },
    "note.outside-months": { one: "{count} message has a date outside 1951 to 2050 or a month outside 1 to 12, and is in no month of the chart.", other: "{count} messages have a date outside 1951 to 2050 or a month outside 1 to 12, and are in no month of the chart." },
    "note.outside-hours": { one: "{count} message has an hour outside 0 to 23 and is counted in no hour.", other: "{count} messages have an hour outside 0 to 23 and are counted in no hour." },
    "note.full-table": { one: "{count} message is by a poster who came after the table's {most} posters were full: it counts in the totals but is not ranked.", other: "{count} messages are by posters who came after the table's {most} posters were full: they count in the totals but are not ranked." },
    "kind.gzip": "a gzip-compressed file",
    "kind.zip": "a ZIP archive",
    "kind.bzip2": "a bzip2-compressed file",
    "kind.xz": "an xz-compressed file",
    "kind.zstd": "a zstd-compressed file",
    "kind.7z": "a 7-Zip archive",
    "kind.rar": "a RAR archive",
    "kind.lha": "an LZH archive",
    "kind.png": "a PNG picture",
    "kind.jpeg": "a JPEG picture",
    "kind.gif": "a GIF picture",
    "kind.pdf": "a PDF document",
    "period.preset": "Period",
    "period.preset.whole": "The whole log",
    "period.preset.last-12": "The log's last 12 months ({from} to {to})",
    "period.preset.year": "{year}",
    "period.preset.chosen": "The months chosen ({from} to {to})",
    "period.preset.chosen-one": "The month chosen ({month})",
    "period.from": "From",
    "period.to": "To",
    "period.example": "e.g. 2001-03",
    "period.forms": "A month can be typed in any of these forms: {forms} (97/05 as the log writes it).",
    "period.forms.list": "2001-03, 2001/3, 97/05, May 1997, 1997 May, 平成9年5月, H9.5, 令和元年",
    "period.pick-from": "Choose the first month from a list",
    "period.pick-to": "Choose the last month from a list",
    "period.picker.from": "Choose the first month",
    "period.picker.to": "Choose the last month",
    "period.picker.previous": "Previous year",
    "period.picker.next": "Next year",
    "period.not-a-month": "“{text}” is not a month: type it as 2001-03, 97/05, May 1997, 1997 May, 平成9年5月, H9.5 or 令和元年.",
    "period.outside": "“{text}” is outside the months that can be counted ({first} to {last}).",
    "period.window": "Months from {first} to {last} can be chosen.",
    "period.clear": "Show the whole log",
    "period.whole": "Shown: the whole log.",
    "period.shown": "Shown: only the messages dated {from} to {to}.",
    "period.shown-one": "Shown: only the messages dated {month}.",
    "glance.title": "At a glance",
    "glance.messages": "Messages",
    "glance.posters": "Posters",
    "glance.period": "Period",
    "glance.days": "Days",
    "glance.per-day": "Per day",
    "glance.before": { one: "Against the month before ({from}): messages {messages}, new posters {fresh}", other: "Against the {count} months before ({from} to {to}): messages {messages}, new posters {fresh}" },
    "glance.before-none": { one: "There is no month before this one in the log to compare it with.", other: "There are no {count} months before this period in the log to compare it with." },
    "heatmap.title": "Messages by weekday and hour",
    "heatmap.caption": "The numbers at the right and below are the rows' and the columns' totals; for the board they are the report's breakdown.",
    "heatmap.cell": { one: "{weekday}, {hour}:00 to {hour}:59: {count} message", other: "{weekday}, {hour}:00 to {hour}:59: {count} messages" },
    "heatmap.scale": "Messages in a cell",
    "ranking.title": "Top {count|# poster|# posters}",
    "ranking.title-all": "{count|The one poster|All # posters}, by messages",
    "ranking.size": "Posters shown",
    "ranking.size.option": "{count}",
    "ranking.caption": "Choose a bar to see that poster's weekdays, hours and months.",
    "ranking.new": "new posts",
    "ranking.replies": "replies",
    "ranking.bar": "{label} {count}: {fresh|# new post|# new posts} and {replies|# reply|# replies}",
    "ranking.whole-name": " ({name})",
    "months.title": "Messages by month",
    "months.caption": "Click a month to see it alone, or click with Shift held down to see the months from the first chosen to it.",
    "months.caption-touch": "Tap a month to see it alone; tap another next to see the months from the first tapped to it.",
    "months.most": "most in a month: {count}",
    "months.bar": { one: "{month}: {count} message", other: "{month}: {count} messages" },
    "months.bar-part": { one: "{month}: {count} message ({part})", other: "{month}: {count} messages ({part})" },
    "months.part-from": "from the {from}",
    "months.part-to": "to the {to}",
    "months.part-both": "from the {from} to the {to}",
    "days.title": "Messages by day",
    "days.caption": "A log or period of up to three months is shown day by day.",
    "days.most": "most in a day: {count}",
    "days.bar": { one: "{date}: {count} message", other: "{date}: {count} messages" },
    "board-posters.title": "Posters by month",
    "board-posters.caption": "Posters who wrote: those with at least one message in the month. New posters: those whose first post in the whole log is in it.",
    "board-posters.active": "posters who wrote",
    "board-posters.new": "new posters",
    "board-posters.most": "most in a month: {count}",
    "board-posters.bar": "{month}: {active|# poster wrote|# posters wrote}, {fresh} of them new",
    "posters.title": "Every poster",
    "posters.filter": "Filter by ID or handle name",
    "posters.scroll": "The posters",
    "posters.per-page": "Rows per page",
    "posters.page": "Page",
    "posters.pages": "of {pages}",
    "posters.rank": "Place",
    "posters.rank-go": "Find in the table",
    "posters.rank-missing": "No. {place} is not among the posters shown.",
    "posters.csv": "Download every poster as CSV (UTF-8)",
    "posters.previous": "Previous",
    "posters.next": "Next",
    "posters.rows": "Posters {from} to {to} of the {count} that match (of {all})",
    "posters.rows-all": "Posters {from} to {to} of {all}",
    "posters.none": "No poster matches.",
    "posters.empty-id": "(no ID)",
    "posters.place": "No.",
    "posters.place.title": "Sort by place",
    "posters.id": "ID",
    "posters.id.title": "Sort by ID",
    "posters.hn": "HN",
    "posters.hn.title": "Sort by handle name",
    "posters.posts": "Messages",
    "posters.posts.title": "Sort by messages",
    "posters.fresh": "New",
    "posters.fresh.title": "Sort by new posts",
    "posters.replies": "Replies",
    "posters.replies.title": "Sort by replies",
    "posters.share": "R%",
    "posters.share.title": "Sort by the share of replies",
    "posters.first": "First post",
    "posters.first.title": "Sort by the day of the first post",
    "posters.days": "Days",
    "posters.days.title": "Sort by days since the first post",
    "posters.perDay": "Per day",
    "posters.perDay.title": "Sort by posts per day",
    "poster.place": "No. {place}",
    "poster.messages": "Messages",
    "poster.new": "New posts",
    "poster.replies": "Replies",
    "poster.share": "Share of replies",
    "poster.first": "First post",
    "poster.per-day": "Per day",
    // The messages' lengths: the bytes of their bodies.
    "posters.bytes": "Bytes",
    "posters.bytes.title": "Sort by the bytes of their messages' bodies",
    "posters.average": "Average bytes",
    "posters.average.title": "Sort by the average bytes of a message's body",
    "poster.bytes": "Bytes of their messages",
    "poster.average": "Average bytes a message",
    "lengths.title": "Messages by length",
    "lengths.caption": "A message's length is the bytes of its body: the lines after its three header lines up to the next header (the last message's, up to the end of the log), each LF counted as a byte, CR bytes not counted, a double-byte character as two.",
    "lengths.empty": "empty (0 bytes)",
    "lengths.range": "{from}–{to} bytes",
    "lengths.from": "{from} bytes or more",
    "lengths.most": "most: {count}",
    "lengths.bar": "{label}: {count|# message|# messages}",
    "longest.title": "Longest messages",
    "longest.caption": "The {count|# message|# messages} with the most bytes of body; of equal lengths, the one earlier in the log comes first.",
    "longest.place": "#",
    "longest.number": "No.",
    "longest.date": "Date",
    "longest.poster": "Poster",
    "longest.subject": "Subject",
    "longest.length": "Bytes",
    "longest.no-subject": "(no subject)",
    "longest.scroll": "Table of the longest messages",
    "poster.heatmap": "This poster by weekday and hour",
    "poster.months": "This poster by month",
    "poster.progress": "Bytes read to count the months",
    "poster.months-counting": "Reading the files once more to count the months…",
    "poster.months-done": "",
    "poster.months-stopped": "The months were not counted: stopped.",
    "poster.months-failed": "The months could not be counted: {reason}",
    "poster.months-changed": "The files have changed or are gone since they were counted, so this poster's months cannot be counted. Choose the files again.",
    "poster.months-again": "Count again",
    "poster.months-outside": { one: "{count} message has a date in none of the months.", other: "{count} messages have a date in none of the months." },
    "poster.heatmap-picture": "{name}: messages by weekday and hour",
    "poster.months-picture": "{name}: messages by month",
    "picture.save": "Save as a picture:",
    "picture.title": "Title of the pictures",
    "picture.failed": "The picture could not be made: {reason}",
    "summary.save": "Save a summary picture (the figures, weekdays and hours, the top posters):",
    "picture.svg": "Save as SVG",
    "picture.png": "Save as PNG (twice the size)",
    "picture.period": "{from} to {to}",
    "picture.no-period": "no messages",
    "picture.joined": "{count} logs",
    "publish.save": "Save as a web page",
    "publish.about": "One HTML file of the figures, the pictures, the ranking, the topics with the most replies and the report, to put on the board's home page or send to members (it holds no script and loads nothing).",
    "publish.save-poster": "Save this poster's statistics as a web page",
    "publish.title": "{title}: board statistics",
    "publish.poster-title": "{name}: statistics on {title}",
    "publish.poster-period": "{title}: {period}",
    "publish.ranking-table": { one: "Every poster's place ({count} poster)", other: "Every poster's place ({count} posters)" },
    "publish.topics-table": { one: "The topic with the most replies", other: "The {count} topics with the most replies" },
    "publish.poster-row": "The poster's row of the report",
    "publish.poster-figures": "The poster's figures",
    "publish.made": "Counted from the board's log with bdtally.",
    "report.title": "Report",
    "report.label": "The report",
    "report.sjis": "Download the report (Shift_JIS, CR LF, as the tool writes it)",
    "report.utf8": "Download the report as UTF-8",
    "report.whole": "Show the whole report",
    "report.font": "The report's font here does not draw a double-byte character twice as wide as a single-byte one, so its columns do not line up. Install a CJK monospace font (Debian: fonts-noto-cjk or fonts-ipafont-gothic).",
    "read.title": "What was read",
    "read.file": "File",
    "read.size": "Size",
    "read.read": "Read",
    "read.all": "{count|# byte|# bytes}, no EOF",
    "read.end-mark": "{count|# byte|# bytes}, then its EOF (0x1A)",
    "read.early-end": "{count|# byte|# bytes}, then an EOF (0x1A); {after|the byte|the # bytes} after it not read",
    "read.cut": "{count|# byte|# bytes}, then the file could not be read",
    "bytes.unit": { one: "{count} byte", other: "{count} bytes" },
    // The topics: the chart, the table of every topic, the posters' openers.
    "topics.title": "Top {count|# topic|# topics} by replies",
    "topics.title-all": "{count|The one topic|All # topics}, by replies",
    "topics.size": "Topics shown",
    "topics.size.option": "{count}",
    "topics.caption": "Messages whose subjects are the same once a reply mark (\"Re:\", \"RE:\", \"Re^2:\", \"Re>\", the full-width one, one or several) and the blanks around the subject are taken off are one topic. Its opener is the poster of its first message without a reply mark. Topics with as many replies are in order of messages, then as they first appear in the log.",
    "topics.replies": "replies",
    "topics.bar": "{label}: {replies|# reply|# replies}, {messages|# message|# messages}, {posters}, opened by {opener}, {first} to {last}",
    "topics.whole-subject": " (subject: {subject})",
    "topics.unknown": "unknown",
    "topics.posters-count": { one: "{count} poster", other: "{count} posters" },
    "topics.posters-at-least": "at least {count} posters",
    "topics.empty": "(no subject)",
    "topics.without-subject": { one: "{count} message has no subject and counts in no topic.", other: "{count} messages have no subject and count in no topic." },
    "topics.beyond-table": { one: "{count} message of a subject that came after the table's {most} topics were full counts in no topic.", other: "{count} messages of subjects that came after the table's {most} topics were full count in no topic." },
    "topics.pairs-full": "The table that counts each topic's posters was full: where a topic says \"at least\", it may have had more.",
    "topics.table-title": "All topics",
    "topics.filter": "Filter by subject or by the opener's ID or HN",
    "topics.scroll": "Table of topics",
    "topics.previous": "Previous page",
    "topics.next": "Next page",
    "topics.rows": "Topics {from} to {to} of {count} matching ({all} in all)",
    "topics.rows-all": "Topics {from} to {to} of {all}",
    "topics.none": "No topic matches.",
    "topics.csv": "Save the topics as CSV (UTF-8)",
    "topics.place": "Place",
    "topics.place.title": "Sort by most replies",
    "topics.subject": "Subject",
    "topics.subject.title": "Sort by subject",
    "topics.opener": "Opener",
    "topics.opener.title": "Sort by opener",
    "topics.opener-id": "Opener's ID",
    "topics.opener-hn": "Opener's HN",
    "topics.first": "First message",
    "topics.first.title": "Sort by the date of the first message",
    "topics.last": "Last message",
    "topics.last.title": "Sort by the date of the last message",
    "topics.messages": "Messages",
    "topics.messages.title": "Sort by messages",
    "topics.replies-column": "Replies",
    "topics.replies-column.title": "Sort by replies",
    "topics.posters": "Posters",
    "topics.posters.title": "Sort by posters",
    "posters.opened": "Topics opened",
    "posters.opened.title": "Sort by topics opened",
    "posters.drawn": "Replies drawn",
    "posters.drawn.title": "Sort by the replies to the topics opened",
    "poster.opened": "Topics opened",
    "poster.drawn": "Replies to them",
  },
};

// English weekday names; the Japanese ones are the core's.
const kEnglishWeekdays = ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"];
const kEnglishShortWeekdays = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"];

let current = "en";


/// Japanese when the browser puts it before English, else English.
export function preferredLanguage(languages = []) {
  for (const tag of languages) {
    const primary = String(tag).toLowerCase().split("-")[0];
    if (primary in kTexts) return primary;
  }
  return "en";
}

export function language() {
  return current;
}

export function otherLanguage() {
  return current === "ja" ? "en" : "ja";
}

export function setLanguage(next) {
  current = next in kTexts ? next : "en";
  document.documentElement.lang = current;
}

/// A value shown apart from the text around it, in its own direction.
export function isolated(text) {
  return { isolated: String(text) };
}

/// A command to copy, or words of the log, shown as code: `parts` are texts
/// and isolated values, each of those set apart inside it, so that a name's
/// own direction marks cannot reorder the rest.
export function code(...parts) {
  return { code: parts.map((part) => (typeof part === "object" ? part : String(part))) };
}

/// Values from outside listed as the language lists them ("a、b", "a and b"),
/// each set apart.
export function list(texts) {
  return { list: texts.map(String) };
}

// A count's words in a text: {name|one form|other form}, each with # for the
// count, chosen by the language's plural rules for values[name].
const kCountWords = /\{(\w+)\|([^|{}]*)\|([^{}]*)\}/g;

function template(key, values) {
  const entry = kTexts[current][key] ?? kTexts.en[key];
  if (entry === undefined) throw new Error(`no text ${key}`);
  const rules = new Intl.PluralRules(current);
  const text = typeof entry === "string" ? entry : entry[rules.select(Number(values.count))] ?? entry.other;
  return text.replace(kCountWords, (_, name, one, other) =>
    (rules.select(Number(values[name])) === "one" ? one : other).replaceAll("#", `{${name}}`));
}

// The parts of a list: each value (isolated) and the words between them.
function listParts(texts) {
  return new Intl.ListFormat(current, { type: "conjunction" }).formatToParts(texts)
    .map((part, i, parts) => (part.type === "element"
      ? isolated(texts[parts.slice(0, i).filter((p) => p.type === "element").length]) : part.value));
}

function partText(part) {
  return typeof part === "object" ? part.isolated : part;
}

function shown(value) {
  if (typeof value === "number") return formatNumber(value);
  if (value && typeof value === "object") {
    if ("isolated" in value) return value.isolated;
    if ("code" in value) return value.code.map(partText).join("");
    if ("list" in value) return listParts(value.list).map(partText).join("");
  }
  return String(value);
}

/// The text `key` of `language`, whatever the page's language is.
export function textIn(language, key) {
  return kTexts[language][key];
}

/// The text `key` with its values filled in.
export function t(key, values = {}) {
  return template(key, values).replace(/\{(\w+)\}/g, (_, name) => shown(values[name]));
}

// Texts as text nodes, isolated values in <bdi>.
function appendParts(element, parts) {
  for (const part of parts) {
    if (typeof part === "string") {
      element.append(part);
    } else {
      const bdi = document.createElement("bdi");
      bdi.textContent = part.isolated;
      element.append(bdi);
    }
  }
}

/// The same as nodes: isolated values in <bdi>, code in <code>.
export function fragment(key, values = {}) {
  const parts = template(key, values).split(/\{(\w+)\}/);
  const nodes = document.createDocumentFragment();
  parts.forEach((part, i) => {
    if (i % 2 === 0) {
      if (part) nodes.append(part);
      return;
    }
    const value = values[part];
    if (value && typeof value === "object" && "code" in value) {
      const element = document.createElement("code");
      appendParts(element, value.code);
      nodes.append(element);
    } else if (value && typeof value === "object" && "list" in value) {
      appendParts(nodes, listParts(value.list));
    } else if (value && typeof value === "object" && "isolated" in value) {
      appendParts(nodes, [value]);
    } else {
      nodes.append(shown(value));
    }
  });
  return nodes;
}

/// Fills the texts of the page's own markup: data-text sets an element's text,
/// data-label its accessible name.
export function applyTexts(root) {
  for (const element of root.querySelectorAll("[data-text]")) element.textContent = t(element.dataset.text);
  for (const element of root.querySelectorAll("[data-label]")) {
    element.setAttribute("aria-label", t(element.dataset.label));
  }
}

/// A poster's ID as the page shows it: the poster without one is said to be so.
export function idText(id) {
  return id || t("posters.empty-id");
}

export function formatNumber(value) {
  return new Intl.NumberFormat(current === "ja" ? "ja-JP" : "en-US").format(value);
}

export function formatBytes(bytes) {
  if (bytes < 1024) return t("bytes.unit", { count: bytes });
  const units = ["KiB", "MiB", "GiB", "TiB"];
  let value = bytes / 1024;
  let unit = 0;
  while (value >= 1024 && unit < units.length - 1) {
    value /= 1024;
    unit += 1;
  }
  return `${value.toFixed(value < 10 ? 2 : 1)} ${units[unit]}`;
}

/// A weekday's name: the core's in Japanese, short, or the English one.
export function weekdayName(weekday, coreNames, { long = false } = {}) {
  if (current === "ja") return coreNames[weekday];
  return (long ? kEnglishWeekdays : kEnglishShortWeekdays)[weekday];
}

/// A month as the page shows it: 1999年4月, or 1999-04.
export function formatMonth(year, month) {
  if (current === "ja") return `${year}年${month}月`;
  return `${String(year).padStart(4, "0")}-${String(month).padStart(2, "0")}`;
}

/// A date of the core's ({ year, month, day, weekday }) with its weekday.
export function formatDate(date, coreNames) {
  const weekday = weekdayName(date.weekday, coreNames);
  if (current === "ja") return `${date.year}年${date.month}月${date.day}日（${weekday}）`;
  const two = (n) => String(n).padStart(2, "0");
  return `${String(date.year).padStart(4, "0")}-${two(date.month)}-${two(date.day)} (${weekday})`;
}

/// The days a month is covered from and to ({ from, to }, either left out
/// where the month runs on): "from the 12th", "12日から".
export function partOfMonth({ from, to }) {
  const day = (n) => {
    if (current === "ja") return String(n);
    const suffix = { one: "st", two: "nd", few: "rd", other: "th" };
    return `${n}${suffix[new Intl.PluralRules("en", { type: "ordinal" }).select(n)]}`;
  };
  const key = from !== undefined && to !== undefined ? "both" : from !== undefined ? "from" : "to";
  return t(`months.part-${key}`, { from: from === undefined ? "" : day(from), to: to === undefined ? "" : day(to) });
}

/// A figure the core wrote as digits ("1234.5678") with its whole part's
/// digits grouped as the language groups them, every digit kept.
export function groupDigits(text) {
  const [, sign, whole, rest] = /^(-?)(\d+)(.*)$/s.exec(String(text)) ?? [null, "", "", String(text)];
  if (!whole) return rest;
  return `${sign}${formatNumber(BigInt(whole))}${rest}`;
}
