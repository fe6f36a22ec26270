import type { MessageTree } from '../types'

// Texts of the capture box's "AI 解析" panel: the draft, its checks and its batch save.
export default {
  recordAiParse: {
    button: 'AI 解析',
    buttonHint: '自由な文章を編集できる記録の下書きにします',
    heading: 'AI 解析結果',
    parsingHeading: '記録を整理中…',
    count: '{count} 件 · そのまま編集できます',
    draftLabel: 'AI 解析の下書き、1 行に 1 件',
    newTagsTitle: '新しいタグ（チェックしたものだけ保存）：',
    save: '確認して保存',
    saving: '確認して保存中…',
    restart: 'やり直す',
    close: '閉じる',
    tooLong: '一度に解析できるのは 8000 字までです。短くしてください',
    replaceAsk: '再解析すると下の下書きが置き換わります。',
    keepDraft: '下書きを残す',
    replaceConfirm: '再解析する',
    malformed: 'AI の応答形式が正しくありません。もう一度解析してください',
    nothing: 'すでに済んだ活動が見つかりませんでした。説明を補って再試行してください。',
    stale:
      '原文または日付が変わりました。下は前回の解析結果のままです。更新するには AI 解析をもう一度押してください。',
    failed: '操作に失敗しました。しばらくしてからお試しください',
    failedGeneric: '操作に失敗しました。しばらくしてからお試しください',
    tooManyLines: '一度に保存できるのは 30 件までです。分けて保存してください',
    linePrefix: '{n} ',
    line: {
      format: '行目の形式が不完全です。「09:00-10:00 活動 #タグ」の形で、1 行に 1 件書いてください',
      tagQuote: '行目のタグの引用符が正しくありません',
      tagInvalid: '行目のタグが無効です',
      noContent: '行目に活動内容を書いてください',
      tooManyTags: '行目のタグは 5 個までです',
    },
    itemPrefix: '{n} 件目：',
    item: {
      content: '活動内容は 1～1000 字で書いてください',
      missingTime: '開始と終了を補ってください。AI は足りない時間を推測しません',
      invalidTime: '日付または時刻が存在しません。選び直してください',
      skippedTime: '現在のタイムゾーンにない日時です。確認してください',
      endBeforeStart: '終了は開始より後にしてください。日付をまたぐ場合は終了日を調整してください',
      future:
        'まだ来ていない時間は完了した記録として保存できません。日付と午前/午後を確認し、時間を直接直してください。ページの再読み込みは不要です',
      tags: '有効なタグは 5 個まで選べます',
    },
    noneSelected: '少なくとも 1 件選んでください',
    overlap: '{lines} 行目の時間が重なっています。時間を直すかどちらかの行を削除してください',
    conflictCheckFailed: '重複の確認ができませんでした。再試行してください。今回は保存していません',
    conflict: {
      duplicate: '行目と同じ記録がすでにあります',
      overlap: '行目が既存の記録と時間が重なっています',
      tail: '。時間を直すかその行を削除してください。既存の記録は上書きされません。',
    },
    saveFailed: '保存に失敗しました',
    saved:
      '通常の時間記録を {count} 件保存しました。上の原文は確認用に残しています。同じ内容を再送しないでください。',
    tagsNotLearned:
      '新しいタグをタグライブラリに追加できませんでした。後で追加できます。記録を重ねて保存しないでください。',
    networkHint:
      ' ネットワークが切れた場合は、ホームを再読み込みして保存結果を確認し、重複を避けてください。',
    restartAsk: '原文と未保存の解析結果を消去します。保存済みの記録には影響しません。',
    restartConfirm: '消去する',
    keepEditing: '編集を続ける',
    closeAsk: '解析結果を破棄しますか？上の原文は残ります。',
    closeConfirm: '破棄する',
  },
} satisfies MessageTree
