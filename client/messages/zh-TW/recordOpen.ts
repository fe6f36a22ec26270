import type { MessageTree } from '../types'

// Texts of the in-progress record and of the capture box's save questions.
export default {
  recordPage: {
    capture: {
      pendingContinue: '繼續儲存',
      pendingCancel: '取消',
    },
    open: {
      card: '進行中的記錄',
      label: '進行中 · {start} 開始 · 已 {elapsed}',
      startOnDay: '{month}月{day}日{time}',
      elapsedHours: '{hours} 小時 {minutes} 分',
      elapsedMinutes: '{minutes} 分鐘',
      overdue: '已超過 24 小時，請放棄後在輸入框裡補記完整的開始和結束時間。',
      end: '結束',
      discard: '放棄',
      keep: '保留',
      discardPrompt: '放棄後不會產生記錄',
      endPrompt: '要以 {time} 結束「{content}」嗎？',
      cancel: '取消',
      continue: '繼續進行',
      endAt: '以 {time} 結束',
      tooShort: '結束時間需要晚於開始時間至少 1 分鐘',
      tooLong: '進行中已超過 24 小時，請放棄後在輸入框裡補記完整時間',
      started: '已開始：{content}（{time} 起，進行中）',
      ended: '已記下：{content}（{start}-{end}）',
      endFailed: '結束失敗，請重試',
      actionFailed: '操作失敗，請重試',
    },
  },
} satisfies MessageTree
