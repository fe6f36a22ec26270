import type { MessageTree } from '../types'

// The today tab's status-board cards and the workspace's delete dialog.
export default {
  todoToday: {
    subtasks: '하위 작업 {done}/{all}',
    markDone: '완료로 표시',
    delete: '삭제',
    focus: '집중',
    seriesDeleteWarning:
      '앞으로의 반복만 멈추고 기록은 남길 수 있습니다. “모두 삭제”를 누르면 반복 작업 전체와 기록이 삭제됩니다.',
    expandSubtasks: '하위 작업 펼치기, {completed}/{total} 완료',
    collapseSubtasks: '하위 작업 접기',
    deleteFailed: '삭제하지 못했습니다. 다시 시도해 주세요',
  },
} satisfies MessageTree
