import type { MessageTree } from '../types'

export default {
  ownData: {
    retry: '다시 시도',
    backups: {
      title: '이 컴퓨터의 백업',
      intro:
        '栗舟는 이 컴퓨터의 데이터를 매일 한 번 백업하고 최근 7일과 4주 치를 보관합니다. 업데이트 전에도 백업을 만듭니다.',
      loading: '불러오는 중…',
      loadFailed: '백업 목록을 불러오지 못했습니다',
      empty: '아직 백업이 없습니다. 곧 자동으로 만들어집니다.',
      notAvailable: '이 서비스의 데이터는 관리자가 백업합니다.',
      restoreNotAllowed: '공유 서비스의 데이터는 여기서 복원할 수 없습니다.',
      restore: '복원',
      restoreOne: '{day}의 {kind} 복원',
      restoring: '복원 중…',
      cancel: '취소',
      confirmTitle: '백업에서 복원',
      confirm:
        '{day}의 {kind}(으)로 복원할까요? 이 컴퓨터의 모든 계정 데이터가 그 시점으로 돌아가며, 현재 데이터는 「복원 전 데이터」로 따로 보관됩니다.',
      restoreFailed: '백업을 복원하지 못했습니다. 데이터는 그대로입니다',
      kind: {
        daily: '일일 백업',
        weekly: '주간 백업',
        beforeUpdate: '업데이트 전 백업',
        beforeRestore: '복원 전 데이터',
      },
    },
    feed: {
      title: '캘린더 구독',
      intro:
        '캘린더 앱에서 계획된 할 일(지난 60일과 앞으로 180일)을 구독할 수 있습니다. 구독 주소는 한 번만 표시되니 비밀번호처럼 보관하세요.',
      inactive: '꺼짐',
      active: '켜짐 · {date}에 생성',
      lastRead: '마지막으로 읽음 {date}',
      neverRead: '아직 읽히지 않음',
      includeRecords: '시간 기록도 포함',
      create: '주소 만들기',
      regenerate: '새 주소 만들기',
      regenerateConfirm:
        '새 주소를 만들면 이전 주소는 즉시 사용할 수 없으며, 구독 중인 캘린더에 새 주소가 필요합니다. 계속할까요?',
      revoke: '구독 끄기',
      revokeConfirm: '끄면 구독 중인 캘린더가 더 이상 업데이트되지 않습니다. 계속할까요?',
      urlLabel: '구독 주소',
      copy: '복사',
      copied: '복사됨',
      copyFailed: '복사하지 못했습니다. 주소를 선택해 직접 복사하세요',
      shownOnce: '이 페이지를 떠나면 주소를 다시 볼 수 없습니다.',
      loadFailed: '구독 상태를 불러오지 못했습니다',
      actionFailed: '작업에 실패했습니다. 잠시 후 다시 시도하세요',
    },
  },
} satisfies MessageTree
