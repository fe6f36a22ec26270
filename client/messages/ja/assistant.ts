import type { MessageTree } from '../types'

// Texts of the input assistant 小印: its button, panel, cards and settings switch.
export default {
  assistant: {
    name: '小印',
    title: 'AI 入力アシスタント',
    open: '小印に話しかける',
    close: '閉じる',
    greeting:
      'こんにちは！ひとこと話してくれれば、タイムライン・ToDo・受信箱に記録します。下の例をクリックすると入力欄に入ります：',
    examples: {
      done: '済んだことを記録（タイムラインへ）',
      todo: 'これからすることを記録（ToDo へ）',
      idea: 'アイデアをメモ（受信箱へ）',
      several: 'いくつかまとめて',
    },
    tipTag: 'タグを指定するなら「记到#工作」と言ってください。指定がなければタグライブラリから提案します',
    tipType: '済んだことか予定か分からないときは、「記録先」を時間記録か ToDo から選べます',
    thinking: '理解中…',
    unknownFallback:
      '記録することが読み取れませんでした。何を何時から何時までしたか、または何をする予定かを話してください。',
    requestFailed: 'リクエストに失敗しました',
    failure: {
      failed: '解析に失敗しました。もう一度お試しください',
      timeout: 'AI が時間内に答えられませんでした（長い内容や複雑な時間）。再試行すると大抵うまくいきます。',
    },
    retry: '再試行',
    placeholder: '入力または音声でひとこと…',
    inputLabel: '記録する内容',
    enterToSend: 'Enter で送信',
    listening: '聞いています…',
    send: '送信',
    voice: {
      start: '音声入力（クリックで開始/停止）',
      stop: '音声入力を停止',
      unsupported: '音声入力は Chrome のみ対応しています',
      denied: 'マイクの使用が拒否されました。ブラウザの設定で許可してください',
      failed: '音声認識でエラーが発生しました。もう一度お試しください',
    },
    type: {
      record: '時間記録',
      todo: 'ToDo',
      inbox: '受信箱',
      as: '記録先',
    },
    field: {
      start: '開始',
      end: '終了',
      date: '日付',
      time: '時刻',
    },
    needTimeForRecord: '開始と終了がないため時間記録にできません',
    newTag: '新',
    removeTag: 'タグ {name} を外す',
    problem: {
      noTime: 'この文には時間の情報がないため、時間記録にできません',
      noContent: '内容がないため記録できません',
    },
    confirm: '記録する',
    cancel: 'キャンセル',
    confirmed: '記録済み',
    cancelled: 'キャンセル済み',
    target: {
      todo: 'ToDo',
      inbox: '受信箱',
      record: '時間記録',
    },
    savedTo: '✅ {target}に記録しました',
    saveFailed: '記録に失敗しました：{msg}',
    bulk: {
      counts: '全 {n} 件、未確認 {p} 件',
      confirmAll: 'すべて記録',
      cancelAll: 'すべてキャンセル',
      someFailed: '{ok} 件を記録、{failed} 件は失敗しました。個別に再試行できます',
      someSkipped:
        '{ok} 件を記録、{skipped} 件は時間がないため記録していません。ToDo にするか時間を補って再試行してください',
      allSaved: '✅ {count} 件を記録しました',
    },
    save: {
      missingTime: '時間記録に開始または終了がありません',
      unreadableTime: '時刻を読み取れません：',
    },
    records: {
      unsupported: 'サービスがホームの AI 記録にまだ対応していません。更新して再起動してからお試しください',
      timeout: 'AI 解析がタイムアウトしました。内容を短くして再試行してください。原文と下書きは残っています',
    },
    settings: {
      title: '小印 · AI 入力アシスタント',
      switch: '各ページの右下に小印を表示する',
      hint: 'オフにするとボタンとパネルが隠れます。いつでもここで戻せます。',
    },
  },
} satisfies MessageTree
