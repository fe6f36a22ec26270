import type { MessageTree } from '../types'

// The today tab's status-board cards and the workspace's delete dialog.
export default {
  todoToday: {
    subtasks: 'Subtasks {done}/{all}',
    markDone: 'Mark done',
    delete: 'Delete',
    focus: 'Focus',
    seriesDeleteWarning:
      'You can stop only the future repeats and keep the history; “Delete all” removes the whole repeating task and its history.',
    expandSubtasks: 'Show subtasks, {completed}/{total} done',
    collapseSubtasks: 'Hide subtasks',
    deleteFailed: 'Delete failed, please try again',
  },
} satisfies MessageTree
