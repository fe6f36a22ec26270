import type { MessageTree } from '../types'

export default {
  timeRecord: {
    store: {
      fetchFailed: '기록을 불러오지 못했습니다',
      saveFailed: '기록을 저장하지 못했습니다',
      updateFailed: '기록을 수정하지 못했습니다',
      deleteFailed: '기록을 삭제하지 못했습니다',
      focusFailed: '집중 기록을 저장하지 못했습니다',
      sessionChanged: '계정이 바뀌었습니다. 기록을 다시 열고 저장해 주세요.',
      rangeStale: '기록 또는 계정이 바뀌었습니다. 다시 불러와 주세요',
      badPaging: '기록 페이지 정보가 올바르지 않습니다',
      incomplete: '기록을 모두 불러오지 못했습니다. 다시 시도해 주세요',
    },
    location: {
      insecure: '위치 기능은 HTTPS 보안 연결에서만 사용할 수 있습니다',
      unsupported: '이 브라우저는 위치 기능을 지원하지 않습니다',
      denied: '위치 권한이 꺼져 있습니다. 주소 표시줄에서 허용해 주세요',
      unavailable: '지금은 현재 위치를 가져올 수 없습니다. 잠시 후 다시 시도해 주세요',
      timeout: '위치 확인 시간이 초과되었습니다. 잠시 후 다시 시도해 주세요',
      other: '지금은 현재 위치를 가져올 수 없습니다',
      recorded: '위치 기록됨',
    },
  },
} satisfies MessageTree
