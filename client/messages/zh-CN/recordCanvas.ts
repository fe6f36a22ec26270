import type { MessageTree } from '../types'

// Texts of the day canvas added beside the record page's own.
export default {
  recordPage: {
    canvas: {
      orderAsc: '时间正序',
      orderDesc: '时间倒序',
      orderTitle: '切换时间轴方向：正序时 00:00 在上，倒序时 24:00 在上',
      details: '查看记录详情',
      moveLabel: '拖动调整',
      moveTitle: '拖动高亮框整体调整时间，时长不变；也可在弹框中修改起止时间。拖动时按 Esc 还原。',
      wake: '{time} 打卡',
      wakeStatus: '{time} 打卡 · 不计入记录时长',
      liveRange: '{start} – {end} · {duration}',
      imageMark: '含图片',
      linkMark: '已关联待办',
      lane: '时间画布，可用方向键上下浏览',
    },
  },
} satisfies MessageTree
