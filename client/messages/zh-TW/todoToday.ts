import type { MessageTree } from '../types'

// The today tab's status-board cards and the workspace's delete dialog.
export default {
  todoToday: {
    subtasks: '子任務 {done}/{all}',
    markDone: '標記完成',
    delete: '刪除',
    focus: '專注',
    seriesDeleteWarning: '可只停止今後的重複並保留歷史；「刪除全部」才會移除整個重複任務及歷史。',
    expandSubtasks: '展開子任務，已完成 {completed}/{total}',
    collapseSubtasks: '收起子任務',
    deleteFailed: '刪除失敗，請重試',
  },
} satisfies MessageTree
