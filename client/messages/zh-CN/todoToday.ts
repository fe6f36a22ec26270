import type { MessageTree } from '../types'

// The today tab's status-board cards and the workspace's delete dialog.
export default {
  todoToday: {
    subtasks: '子任务 {done}/{all}',
    markDone: '标记完成',
    delete: '删除',
    focus: '专注',
    seriesDeleteWarning: '可只停止今后的重复并保留历史；“删除全部”才会移除整个重复任务及历史。',
    expandSubtasks: '展开子任务，已完成 {completed}/{total}',
    collapseSubtasks: '收起子任务',
    deleteFailed: '删除失败，请重试',
  },
} satisfies MessageTree
