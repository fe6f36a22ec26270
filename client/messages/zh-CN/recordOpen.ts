import type { MessageTree } from '../types'

// Texts of the in-progress record and of the capture box's save questions.
export default {
  recordPage: {
    capture: {
      pendingContinue: '继续保存',
      pendingCancel: '取消',
    },
    open: {
      card: '进行中的记录',
      label: '进行中 · {start} 开始 · 已 {elapsed}',
      startOnDay: '{month}月{day}日{time}',
      elapsedHours: '{hours} 小时 {minutes} 分',
      elapsedMinutes: '{minutes} 分钟',
      overdue: '已超过 24 小时，请放弃后在输入框里补记完整的开始和结束时间。',
      end: '结束',
      discard: '放弃',
      keep: '保留',
      discardPrompt: '放弃后不会生成记录',
      endPrompt: '要以 {time} 结束「{content}」吗？',
      cancel: '取消',
      continue: '继续进行',
      endAt: '以 {time} 结束',
      tooShort: '结束时间需要晚于开始时间至少 1 分钟',
      tooLong: '进行中已超过 24 小时，请放弃后在输入框里补记完整时间',
      started: '已开始：{content}（{time} 起，进行中）',
      ended: '已记下：{content}（{start}-{end}）',
      endFailed: '结束失败，请重试',
      actionFailed: '操作失败，请重试',
    },
  },
} satisfies MessageTree
