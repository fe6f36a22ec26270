import type { MessageTree } from '../types'

// Texts of the in-progress record and of the capture box's save questions.
export default {
  recordPage: {
    capture: {
      pendingContinue: '保存を続ける',
      pendingCancel: 'キャンセル',
    },
    open: {
      card: '進行中の記録',
      label: '進行中 · {start} 開始 · 経過 {elapsed}',
      startOnDay: '{month}月{day}日 {time}',
      elapsedHours: '{hours} 時間 {minutes} 分',
      elapsedMinutes: '{minutes} 分',
      overdue: '24 時間を超えました。破棄してから、入力欄に開始と終了の時刻をまとめて記録してください。',
      end: '終了',
      discard: '破棄',
      keep: '残す',
      discardPrompt: '破棄すると記録は作成されません',
      endPrompt: '{time} で「{content}」を終了しますか？',
      cancel: 'キャンセル',
      continue: '続ける',
      endAt: '{time} で終了',
      tooShort: '終了時刻は開始時刻より 1 分以上後にしてください',
      tooLong: '進行中が 24 時間を超えています。破棄してから入力欄で時刻をまとめて記録してください',
      started: '開始しました：{content}（{time} から進行中）',
      ended: '記録しました：{content}（{start}-{end}）',
      endFailed: '終了できませんでした。もう一度お試しください',
      actionFailed: '操作に失敗しました。もう一度お試しください',
    },
  },
} satisfies MessageTree
